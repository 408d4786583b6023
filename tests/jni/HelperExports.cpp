// Test-only JNI entry points over one copy of the helper module (never installed).
// The build compiles this file once per copy, with JNIH_TEST_CLASS naming the Java
// class that declares the natives for that copy.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "JNIHelpers.h"
#include "JniScoped.h"

// Lets Java tests call the helpers one at a time: each export turns its arguments into native
// values, calls the helper, and returns the outcome as an array, a string or a flag. The JNIH_LIB_
// macros select the exports compiled for a copy. Several exports run the helper on a new thread
// and report whether it is still attached to the JVM afterwards. Objects cross to such a thread as
// global references, because a local one is valid only in the thread that got it.
#define JNIH_CAT2(a, b, c) a##b##_##c
// Expands JNIH_TEST_CLASS before JNIH_CAT2 pastes the names; with the class Foo, asInt becomes
// Java_nativetest_Foo_asInt.
#define JNIH_CAT(a, b, c) JNIH_CAT2(a, b, c)
#define TEST_EXPORT(ret, name) \
    extern "C" JNIEXPORT ret JNICALL JNIH_CAT(Java_nativetest_, JNIH_TEST_CLASS, name)

namespace {

// Whether the calling thread is attached, without attaching it.
bool isAttached() {
    JNIEnv* env = nullptr;
    return jvm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK;
}

// Runs fn on a new thread, which starts out unattached, so true means that fn attached it and left
// it so. Joining before the return makes it fine for fn to capture the caller's locals by
// reference.
template <typename Fn>
bool onNativeThread(Fn fn) {
    bool attachedAfter = true;
    std::thread thread([&] {
        fn();
        // Attachment belongs to the thread, so it has to be asked here, before the thread ends.
        attachedAfter = isAttached();
    });
    thread.join();
    return attachedAfter;
}

}  // namespace

// Size of the attached flag and what GetJNIEnv reports on a fresh native thread.
TEST_EXPORT(jintArray, attachOnNativeThread)(JNIEnv* env, jclass) {
    // The flag's size, GetJNIEnv's return value and the flag it set. -99 marks a slot the thread
    // has not written.
    jint result[3] = {static_cast<jint>(sizeof(JNIAttachedFlag)), -99, -99};
    std::thread thread([&] {
        JNIEnv* threadEnv = nullptr;
        JNIAttachedFlag attached{};
        result[1] = GetJNIEnv(&threadEnv, &attached);
        result[2] = static_cast<jint>(attached);
        // A thread attached through JNI must detach before it exits.
        if (attached) jvm->DetachCurrentThread();
    });
    thread.join();
    jintArray array = env->NewIntArray(3);
    env->SetIntArrayRegion(array, 0, 3, result);
    return array;
}

#if !defined(JNIH_LIB_PAGELET)
TEST_EXPORT(jboolean, hasMethod)(JNIEnv* env, jclass, jobject object, jstring name, jstring sig) {
    const char* cname = env->GetStringUTFChars(name, nullptr);
    const char* csig = env->GetStringUTFChars(sig, nullptr);
    jmethodID method = getMethodForInstance(env, object, cname, csig);
    // Releasing is allowed while an exception is pending; nothing else is called.
    env->ReleaseStringUTFChars(name, cname);
    env->ReleaseStringUTFChars(sig, csig);
    // An exception the lookup left pending is not cleared, so the Java caller gets that instead of
    // the boolean.
    return method != nullptr;
}

// Deletes a new global reference on a native thread; whether that thread is left attached.
TEST_EXPORT(jboolean, deleteGlobalRefOnNativeThread)(JNIEnv* env, jclass, jobject object) {
    jobject global = env->NewGlobalRef(object);
    return onNativeThread([&] { deleteGlobalRef(global); });
}
#endif

#if !defined(JNIH_LIB_SONELLE)
// Returns the string as one int per unit, so that a test can compare units no printed text would
// show, such as a zero or half of a surrogate pair.
TEST_EXPORT(jintArray, nativeUnits)(JNIEnv* env, jclass, jstring text) {
    platform::String native = getAsNativeString(env, text);
    auto size = static_cast<jsize>(native.size());
    jintArray array = env->NewIntArray(size);
    for (jsize i = 0; i < size; ++i) {
        jint unit = native[static_cast<std::size_t>(i)];
        env->SetIntArrayRegion(array, i, 1, &unit);
    }
    return array;
}

TEST_EXPORT(jstring, fromUnits)(JNIEnv* env, jclass, jintArray units) {
    // A null array stands for an absent string, an empty one for a string of length zero.
    if (!units) return getAsJavaString(env, std::optional<platform::String>{});
    jsize size = env->GetArrayLength(units);
    platform::String native;
    for (jsize i = 0; i < size; ++i) {
        jint unit = 0;
        env->GetIntArrayRegion(units, i, 1, &unit);
        // Keeps the low 16 bits only: 0x1F600 would become 0xF600, so a character beyond 0xFFFF
        // has to come as its two surrogates, 0xD83D and 0xDE00.
        native += static_cast<char16_t>(unit);
    }
    return getAsJavaString(env, native);
}

TEST_EXPORT(jbyteArray, byteArrayOf)(JNIEnv* env, jclass, jint length) {
    // A negative length asks for absent data, while 0 gives data that is present but empty.
    if (length < 0) return getAsJavaByteArray(env, std::optional<platform::Data>{});
    platform::Data data(static_cast<std::size_t>(length));
    // The pattern runs 1, 8, 15 and wraps at a byte: index 36 gives 253, index 37 gives 260 - 256
    // = 4. No value repeats within 256 bytes, so a shifted or swapped byte shows up.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return getAsJavaByteArray(env, data);
}
#endif

#if defined(JNIH_LIB_DISCWRIGHT) || defined(JNIH_LIB_CINELET)
TEST_EXPORT(jboolean, asBoolean)(JNIEnv* env, jclass, jstring text) {
    return getJavaStringAsBoolean(env, text);
}
TEST_EXPORT(jint, asInt)(JNIEnv* env, jclass, jstring text) {
    return getJavaStringAsInt(env, text);
}
TEST_EXPORT(jfloat, asFloat)(JNIEnv* env, jclass, jstring text) {
    return getJavaStringAsFloat(env, text);
}

// The bytes getAsNativeBuffer copies, or null when it gives no data at all.
TEST_EXPORT(jbyteArray, nativeBuffer)(JNIEnv* env, jclass, jobject buffer) {
    std::optional<platform::Data> data = getAsNativeBuffer(env, buffer);
    // Asked before any other JNI call, so an exception from the helper reaches Java. Null without
    // an exception means no data, and empty data comes back as an array of length 0.
    if (env->ExceptionCheck()) return nullptr;
    if (!data) return nullptr;
    auto array = env->NewByteArray(static_cast<jsize>(data->size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(data->size()),
                            reinterpret_cast<const jbyte*>(data->data()));
    return array;
}

// Sends receive(int, String) to the target; from a native thread or this Java thread.
// The result: whether the sending thread is attached afterwards.
TEST_EXPORT(jboolean, sendMessage)
(JNIEnv* env, jclass, jobject target, jboolean withMethod, jint message, jstring content,
 jboolean fromNativeThread) {
    jobject global = target ? env->NewGlobalRef(target) : nullptr;
    jmethodID method = nullptr;
    // Without withMethod the ID stays null, which lets a test see what the helper does with a null
    // method; a null target is passed on in the same way.
    if (withMethod && target) {
        method = getMethodForInstance(env, target, "receive", "(ILjava/lang/String;)V");
        if (!method) return false;
    }
    std::optional<platform::String> text;
    // Converted here because content is a local reference of this thread; only the native copy
    // goes to the other one.
    if (content) text = getAsNativeString(env, content);
    bool attachedAfter = true;
    if (fromNativeThread) {
        attachedAfter = onNativeThread([&] { sendMessageToJava(global, method, message, text); });
    } else {
        sendMessageToJava(global, method, message, text);
        attachedAfter = isAttached();
    }
    if (global) env->DeleteGlobalRef(global);
    return attachedAfter;
}

// On a platform thread that stays attached (as the main thread does), message 1 to a
// receiver that throws, then message 2.
TEST_EXPORT(void, sendTwiceOnAttachedThread)(JNIEnv* env, jclass, jobject target) {
    jobject global = env->NewGlobalRef(target);
    jmethodID method = getMethodForInstance(env, target, "receive", "(ILjava/lang/String;)V");
    // Both sends share one thread, because a pending exception belongs to its thread: one left
    // over from message 1 would still be there for message 2. Attaching up front means the helper
    // meets a thread that is already attached.
    std::thread thread([&] {
        JNIEnv* threadEnv = nullptr;
        jvm->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr);
        sendMessageToJava(global, method, 1, std::nullopt);
        sendMessageToJava(global, method, 2, std::nullopt);
        jvm->DetachCurrentThread();
    });
    thread.join();
    env->DeleteGlobalRef(global);
}
#endif

#if defined(JNIH_LIB_DISCWRIGHT)
TEST_EXPORT(jobjectArray, stringArray)(JNIEnv* env, jclass, jobjectArray strings) {
    platform::StringArray native;
    jsize count = env->GetArrayLength(strings);
    for (jsize i = 0; i < count; ++i) {
        // Frees the element's local reference on each pass, so a long array does not pile them up
        // until the export returns.
        LocalRef<jstring> element(env,
                                  static_cast<jstring>(env->GetObjectArrayElement(strings, i)));
        native.push_back(getAsNativeString(env, element.get()));
    }
    return getAsJavaStringArray(env, native);
}

TEST_EXPORT(jstring, hexShort)(JNIEnv* env, jclass, jint value) {
    return getAsJavaString(env, intAsHexShort(value));
}
#endif

#if defined(JNIH_LIB_SONELLE)
TEST_EXPORT(jbyteArray, dumpHex)(JNIEnv* env, jclass, jbyteArray bytes, jint length) {
    // A null array becomes empty data, and the copy below is then skipped.
    jsize size = bytes ? env->GetArrayLength(bytes) : 0;
    platform::Data data(static_cast<std::size_t>(size));
    if (size > 0) env->GetByteArrayRegion(bytes, 0, size, reinterpret_cast<jbyte*>(data.data()));
    char* text = nullptr;
    std::size_t textSize = 0;
    FILE* out = open_memstream(&text, &textSize);
    DumpHex(data.data(), length, out);
    // The stream's buffer and size are only dependable after a flush or close, so this comes
    // before they are read. The buffer is then ours to free.
    std::fclose(out);
    jbyteArray result = env->NewByteArray(static_cast<jsize>(textSize));
    env->SetByteArrayRegion(result, 0, static_cast<jsize>(textSize),
                            reinterpret_cast<jbyte*>(text));
    std::free(text);
    return result;
}

TEST_EXPORT(jint, throwWith)(JNIEnv* env, jclass, jstring message) {
    const char* text = env->GetStringUTFChars(message, nullptr);
    // Copied so that the Java string's characters can be released before the exception is raised.
    std::string copy(text);
    env->ReleaseStringUTFChars(message, text);
    // If an exception is pending at the return, Java sees the exception and not this number.
    return throwException(env, copy.c_str());
}
#endif

#if defined(JNIH_LIB_PAGELET)
// Stands in for the library's method-initialisation export, which arrives with the view.
TEST_EXPORT(void, initMethods)(JNIEnv* env, jclass, jobject browser) {
    jclass cls = env->GetObjectClass(browser);
    // Method IDs are not references: they stay valid while the class is loaded, so dropping cls
    // below does them no harm.
    receiveNavigationMessageMethod =
        env->GetMethodID(cls, "receiveNavigationMessage", "(ILjava/lang/String;)V");
    getBridgeMessageParamAsStringMethod = env->GetMethodID(
        cls, "getBridgeMessageParamAsString", "(Ljava/lang/Object;I)Ljava/lang/String;");
    env->DeleteLocalRef(cls);
}

TEST_EXPORT(jboolean, sendNavigation)
(JNIEnv* env, jclass, jobject target, jint message, jstring content, jboolean fromNativeThread) {
    jobject global = target ? env->NewGlobalRef(target) : nullptr;
    std::optional<platform::String> text;
    if (content) text = getAsNativeString(env, content);
    // Measured on the native route only; a send from the calling Java thread simply reports true.
    bool attachedAfter = true;
    if (fromNativeThread) {
        attachedAfter = onNativeThread([&] { sendMessageToJava(global, message, text); });
    } else {
        sendMessageToJava(global, message, text);
    }
    if (global) env->DeleteGlobalRef(global);
    return attachedAfter;
}

TEST_EXPORT(jstring, bridgeParam)
(JNIEnv* env, jclass, jobject browser, jobject message, jint index) {
    // The parameter arrives as a native string and is converted back, so the result shows both
    // directions at once.
    return getAsJavaString(env,
                           getJavaBridgeMessageParamAsNativeString(env, browser, message, index));
}
#endif
