/*
 * Forwards stream operations to a Java object over JNI. Open looks up the object's methods and
 * keeps their IDs in mMethods; the other operations call through those IDs, so Open has to succeed
 * first. Each operation gets its environment from its own JniAttachment, and no JNIEnv is kept
 * between calls. An exception in Java or an implausible count or position becomes a negative
 * status. The size is remembered from the first successful Size until Close.
 */
#include "JavaDataSource.h"

#include <cstdio>
#include <cstring>

#include "JavaCall.h"
#include "JniScoped.h"
#include "LogInt.h"

namespace {

// Names repeat, so the signature picks the method: "a" with (J)J is seek, "a" with ()J is tell.
// The rows must follow the Method enum, whose values index the IDs found from them.
constexpr JavaMethod kStreamMethods[] = {
    {"a", "([B)I"},  // read
    {"a", "(J)J"},   // seek
    {"a", "()J"},    // tell
    {"b", "()J"},    // size
    {"a", "()V"},    // close
};
// An enum entry without a row, or a row without an entry, stops the build.
static_assert(std::size(kStreamMethods) == JavaDataSource::kMethodCount);

// The environment for one operation; null (with the line) when none can be had.
JNIEnv* operationEnv(const JniAttachment& attachment) {
    if (!attachment.env()) fprintf(stderr, "Retrieving Java Env failed\n");
    return attachment.env();
}

}  // namespace

JavaDataSource::JavaDataSource(JNIEnv* env, jobject dataSource) : mDsGlobalRef(env, dataSource) {}

JavaDataSource::~JavaDataSource() = default;

int JavaDataSource::Open() {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (!env || !mDsGlobalRef) {
        fprintf(stderr, "*** ERROR *** mEnv=%i, mDsGlobalRef=%i\n", asLogInt(env),
                asLogInt(mDsGlobalRef.get()));
        return -1;
    }
    LocalRef<jclass> cls(env, env->GetObjectClass(mDsGlobalRef.get()));
    mMethods = MethodTable<kMethodCount>(env, cls.get(), kStreamMethods);
    if (!mMethods.complete()) {
        fprintf(stderr,
                "WARNING! classId=%i mMIdRead=%i mMIdSeek=%i mMIdTell=%i mMIdSize=%i "
                "mMIdClose=%i\n",
                asLogInt(cls.get()), asLogInt(mMethods[kRead]), asLogInt(mMethods[kSeek]),
                asLogInt(mMethods[kTell]), asLogInt(mMethods[kSize]), asLogInt(mMethods[kClose]));
        return -1;
    }
    // Forgets a size from an earlier Open, so that Size asks the object again.
    mSize = -1;
    return 0;
}

// Java fills a fresh array of the wanted length, and the bytes are copied from there. With 4096
// wanted and 1000 returned, buffer gets 1000 bytes and 3096 zeros, and length becomes 1000.
int JavaDataSource::Read(void* buffer, int& length) {
    JniAttachment attachment;
    JNIEnv* env = operationEnv(attachment);
    if (!env) return -1;
    if (!mMethods[kRead] || length < 0) return -1;  // not open
    int wanted = length;
    LocalRef<jbyteArray> array(env, env->NewByteArray(wanted));
    std::optional<jint> count;
    if (array) {
        count = JavaCall(env).call<jint>(mDsGlobalRef.get(), mMethods[kRead], array.get());
    } else {
        clearPendingException(env);  // no memory for the array
    }
    // A count outside the array is as broken as an exception: nothing is copied.
    if (!count || *count < -1 || *count > wanted) {
        fprintf(stderr, "JavaDataSource read error\n");
        return -2;
    }
    // -1 is the Java stream's end mark; the caller sees it as a success with length 0.
    if (*count == -1) {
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
    std::memcpy(buffer, bytes, static_cast<size_t>(*count));
    // The array was only read, so JNI_ABORT frees the elements without copying them back.
    env->ReleaseByteArrayElements(array.get(), bytes, JNI_ABORT);
    length = *count;
    if (attachment.attachedHere()) fprintf(stderr, "DetachCurrentThread called\n");
    return 0;
}

int JavaDataSource::Seek(std::int64_t position) {
    JniAttachment attachment;
    JNIEnv* env = operationEnv(attachment);
    if (!env) return -1;
    if (!mMethods[kSeek]) return -1;
    std::optional<jlong> reached = JavaCall(env).call<jlong>(mDsGlobalRef.get(), mMethods[kSeek],
                                                             static_cast<jlong>(position));
    // An empty answer also compares unequal to position, so this one test covers a failed call and
    // a seek that ended elsewhere.
    if (reached != position) {
        fprintf(stderr, "JavaDataSource seek error\n");
        return -1;
    }
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
    return 0;
}

int JavaDataSource::Tell(std::int64_t& position) {
    JniAttachment attachment;
    JNIEnv* env = operationEnv(attachment);
    if (!env) return -1;
    if (!mMethods[kTell]) return -1;
    std::optional<jlong> answer = JavaCall(env).call<jlong>(mDsGlobalRef.get(), mMethods[kTell]);
    if (!answer) {
        fprintf(stderr, "JavaDataSource tell error\n");
        position = 0;
        return -1;
    }
    position = *answer;
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
    return 0;
}

int JavaDataSource::Size(std::int64_t& size) {
    JniAttachment attachment;
    JNIEnv* env = operationEnv(attachment);
    if (!env) return -1;
    // Only 0 or more counts as known. A negative answer from Java is passed on, but asked for anew
    // next time.
    if (mSize >= 0) {
        size = mSize;
        return 0;
    }
    if (!mMethods[kSize]) return -1;
    std::optional<jlong> answer = JavaCall(env).call<jlong>(mDsGlobalRef.get(), mMethods[kSize]);
    if (!answer) {
        fprintf(stderr, "JavaDataSource size error\n");
        size = 0;
        return -1;
    }
    size = mSize = *answer;
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
    return 0;
}

void JavaDataSource::Close() {
    JniAttachment attachment;
    JNIEnv* env = operationEnv(attachment);
    if (!env) return;
    // Its outcome does not matter; what it throws is cleared like any other call's.
    JavaCall(env).callVoid(mDsGlobalRef.get(), mMethods[kClose]);
    mSize = -1;
    if (attachment.attachedHere()) fprintf(stderr, "DettachCurrentThread called\n");
}
