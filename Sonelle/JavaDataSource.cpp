#include "JavaDataSource.h"

#include <cstdio>
#include <cstring>

#include "JniScoped.h"
#include "LogInt.h"
#include "PendingException.h"

JavaDataSource::JavaDataSource(JNIEnv* env, jobject dataSource) {
    if (env && dataSource) mDsGlobalRef = env->NewGlobalRef(dataSource);
}

JavaDataSource::~JavaDataSource() {
    if (!mDsGlobalRef) return;
    JniAttachment attachment;
    if (attachment.env()) attachment.env()->DeleteGlobalRef(mDsGlobalRef);
}

int JavaDataSource::Open() {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env || !mDsGlobalRef) {
        fprintf(stderr, "*** ERROR *** mEnv=%i, mDsGlobalRef=%i\n", asLogInt(env),
                asLogInt(mDsGlobalRef));
        return -1;
    }
    jclass cls = env->GetObjectClass(mDsGlobalRef);
    if (cls) {
        mMIdRead = getOptionalMethod(env, cls, "a", "([B)I");
        mMIdSeek = getOptionalMethod(env, cls, "a", "(J)J");
        mMIdTell = getOptionalMethod(env, cls, "a", "()J");
        mMIdSize = getOptionalMethod(env, cls, "b", "()J");
        mMIdClose = getOptionalMethod(env, cls, "a", "()V");
    }
    if (!cls || !mMIdRead || !mMIdSeek || !mMIdTell || !mMIdSize || !mMIdClose) {
        fprintf(stderr,
                "WARNING! classId=%i mMIdRead=%i mMIdSeek=%i mMIdTell=%i mMIdSize=%i "
                "mMIdClose=%i\n",
                asLogInt(cls), asLogInt(mMIdRead), asLogInt(mMIdSeek), asLogInt(mMIdTell),
                asLogInt(mMIdSize), asLogInt(mMIdClose));
        if (cls) env->DeleteLocalRef(cls);
        return -1;
    }
    env->DeleteLocalRef(cls);
    mSize = -1;
    return 0;
}

int JavaDataSource::Read(void* buffer, int& length) {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env) {
        fprintf(stderr, "Retrieving Java Env failed\n");
        return -1;
    }
    if (!mMIdRead || length < 0) return -1;  // not open
    int wanted = length;
    LocalRef<jbyteArray> array(env, env->NewByteArray(wanted));
    jint count = array ? env->CallIntMethod(mDsGlobalRef, mMIdRead, array.get()) : 0;
    // A count outside the array is as broken as an exception: nothing is copied.
    if (clearPendingException(env) || !array || count < -1 || count > wanted) {
        fprintf(stderr, "JavaDataSource read error\n");
        return -2;
    }
    if (count == -1) {
        length = 0;
        return 0;
    }
    std::memset(buffer, 0, static_cast<size_t>(wanted));
    jbyte* bytes = env->GetByteArrayElements(array.get(), nullptr);
    if (!bytes) {
        clearPendingException(env);
        fprintf(stderr, "JavaDataSource read error\n");
        return -2;
    }
    std::memcpy(buffer, bytes, static_cast<size_t>(count));
    env->ReleaseByteArrayElements(array.get(), bytes, JNI_ABORT);
    length = count;
    if (attachment.attachedHere()) fprintf(stderr, "DetachCurrentThread called\n");
    return 0;
}

int JavaDataSource::Seek(std::int64_t position) {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env) {
        fprintf(stderr, "Retrieving Java Env failed\n");
        return -1;
    }
    if (!mMIdSeek) return -1;
    jlong reached = env->CallLongMethod(mDsGlobalRef, mMIdSeek, static_cast<jlong>(position));
    if (clearPendingException(env) || reached != position) {
        fprintf(stderr, "JavaDataSource seek error\n");
        return -1;
    }
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
    return 0;
}

int JavaDataSource::Tell(std::int64_t& position) {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env) {
        fprintf(stderr, "Retrieving Java Env failed\n");
        return -1;
    }
    if (!mMIdTell) return -1;
    jlong answer = env->CallLongMethod(mDsGlobalRef, mMIdTell);
    if (clearPendingException(env)) {
        fprintf(stderr, "JavaDataSource tell error\n");
        position = 0;
        return -1;
    }
    position = answer;
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
    return 0;
}

int JavaDataSource::Size(std::int64_t& size) {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env) {
        fprintf(stderr, "Retrieving Java Env failed\n");
        return -1;
    }
    if (mSize >= 0) {
        size = mSize;
        return 0;
    }
    if (!mMIdSize) return -1;
    jlong answer = env->CallLongMethod(mDsGlobalRef, mMIdSize);
    if (clearPendingException(env)) {
        fprintf(stderr, "JavaDataSource size error\n");
        size = 0;
        return -1;
    }
    size = mSize = answer;
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
    return 0;
}

void JavaDataSource::Close() {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env) {
        fprintf(stderr, "Retrieving Java Env failed\n");
        return;
    }
    if (mMIdClose) {
        env->CallVoidMethod(mDsGlobalRef, mMIdClose);
        // Its outcome does not matter, but no further JNI call may see it pending.
        clearPendingException(env);
    }
    mSize = -1;
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
}
