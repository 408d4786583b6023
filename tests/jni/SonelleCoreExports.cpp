// Test-only exports over libSonelle's data sources and callbacks, which no export of
// the library reaches directly. Handles are the objects' addresses.
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "FileDataSource.h"
#include "JNIHelpers.h"
#include "JavaDataSource.h"
#include "src/callbacks.h"

namespace {

// The handle must come from javaSource or fileSource and not yet have gone to destroy, as nothing
// here checks it. Zero becomes a null pointer.
DataSource* sourceOf(jlong handle) {
    return reinterpret_cast<DataSource*>(static_cast<std::uintptr_t>(handle));
}

jlong handleOf(DataSource* source) {
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(source));
}

// Packs a status and a value into one Java array, since a native method returns a single result.
// When the array cannot be allocated it returns null with the exception pending.
jlongArray pair(JNIEnv* env, jlong first, jlong second) {
    jlongArray result = env->NewLongArray(2);
    jlong values[2] = {first, second};
    if (result) env->SetLongArrayRegion(result, 0, 2, values);
    return result;
}

}  // namespace

// Builds the symbol the JVM looks up: EXPORT(open) becomes Java_nativetest_SonelleCore_open, so
// each name must match a native method of the Java class.
#define EXPORT(name) JNICALL Java_nativetest_SonelleCore_##name

extern "C" {

// The caller owns the new object and must pass the handle to destroy to free it.
JNIEXPORT jlong EXPORT(javaSource)(JNIEnv* env, jclass, jobject ds) {
    return handleOf(new JavaDataSource(env, ds));
}

JNIEXPORT jlong EXPORT(fileSource)(JNIEnv* env, jclass, jbyteArray path) {
    // One byte longer than the array and zero-filled, so the path ends in a NUL. Taking raw bytes
    // instead of a jstring keeps JNI's modified UTF-8 out of the path.
    std::vector<char> text(static_cast<size_t>(env->GetArrayLength(path)) + 1, 0);
    env->GetByteArrayRegion(path, 0, env->GetArrayLength(path),
                            reinterpret_cast<jbyte*>(text.data()));
    return handleOf(new FileDataSource(text.data()));
}

JNIEXPORT void EXPORT(destroy)(JNIEnv*, jclass, jlong source) {
    // A zero handle does nothing, as deleting null is a no-op.
    delete sourceOf(source);
}

JNIEXPORT jint EXPORT(open)(JNIEnv*, jclass, jlong source) {
    return sourceOf(source)->Open();
}

JNIEXPORT void EXPORT(close)(JNIEnv*, jclass, jlong source) {
    sourceOf(source)->Close();
}

// {status, length}; the bytes land in out, which must hold `wanted`.
JNIEXPORT jlongArray EXPORT(read)(JNIEnv* env, jclass, jlong source, jbyteArray out, jint wanted) {
    // The 0x55 filler shows Java which bytes Read left alone.
    std::vector<jbyte> buffer(static_cast<size_t>(wanted), 0x55);
    int length = wanted;
    int status = sourceOf(source)->Read(buffer.data(), length);
    // Copies all wanted bytes, not just length, so the filler after a short read is visible too.
    env->SetByteArrayRegion(out, 0, wanted, buffer.data());
    return pair(env, status, length);
}

JNIEXPORT jint EXPORT(seek)(JNIEnv*, jclass, jlong source, jlong position) {
    return sourceOf(source)->Seek(position);
}

JNIEXPORT jlongArray EXPORT(tell)(JNIEnv* env, jclass, jlong source) {
    // A recognisable start value: if Tell leaves position unset, Java gets 12345 back.
    std::int64_t position = 12345;
    int status = sourceOf(source)->Tell(position);
    return pair(env, status, position);
}

JNIEXPORT jlongArray EXPORT(size)(JNIEnv* env, jclass, jlong source) {
    std::int64_t size = 12345;
    int status = sourceOf(source)->Size(size);
    return pair(env, status, size);
}

// {status, actual count}; the bytes land in out, which must hold `count`.
JNIEXPORT jlongArray EXPORT(readCallback)(JNIEnv* env, jclass, jlong source, jlong position,
                                          jint count, jbyteArray out) {
    std::vector<jbyte> buffer(static_cast<size_t>(count), 0x55);
    // Widened without sign, so a count the callback never sets reaches Java as 4294967295, not -1.
    UInt32 actual = 0xFFFFFFFF;
    // A zero handle is passed on as a null client, to see how the callback answers it.
    OSStatus status = AudioFileReadCallback(source ? sourceOf(source) : nullptr, position,
                                            static_cast<UInt32>(count), buffer.data(), &actual);
    if (out) env->SetByteArrayRegion(out, 0, count, buffer.data());
    return pair(env, status, actual);
}

JNIEXPORT jlong EXPORT(sizeCallback)(JNIEnv*, jclass, jlong source) {
    return AudioFileSizeCallback(sourceOf(source));
}

JNIEXPORT jbyteArray EXPORT(statusText)(JNIEnv* env, jclass, jint status) {
    char text[8];
    // Non-zero filler, so strlen stops only at a terminator OSStatusToCStr wrote; text and
    // terminator must fit in 8 bytes.
    std::memset(text, 0x7f, sizeof text);
    OSStatusToCStr(status, text);
    auto length = static_cast<jsize>(std::strlen(text));
    jbyteArray result = env->NewByteArray(length);
    if (result) env->SetByteArrayRegion(result, 0, length, reinterpret_cast<jbyte*>(text));
    return result;
}

JNIEXPORT void EXPORT(printFormat)(JNIEnv* env, jclass, jstring label, jdouble rate, jint format,
                                   jint flags, jint bytesPerPacket, jint framesPerPacket,
                                   jint bytesPerFrame, jint channels, jint bits) {
    // The values go in by position, so their order must follow the struct's fields; the last is
    // the reserved one. The casts keep the bits, so a negative jint carries flags with the top bit
    // set.
    AudioStreamBasicDescription d{rate,
                                  static_cast<UInt32>(format),
                                  static_cast<UInt32>(flags),
                                  static_cast<UInt32>(bytesPerPacket),
                                  static_cast<UInt32>(framesPerPacket),
                                  static_cast<UInt32>(bytesPerFrame),
                                  static_cast<UInt32>(channels),
                                  static_cast<UInt32>(bits),
                                  0};
    const char* text = env->GetStringUTFChars(label, nullptr);
    if (!text) return;
    PrintAudioStreamBasicDescrInfo(text, d);
    env->ReleaseStringUTFChars(label, text);
}

}  // extern "C"

// Calls proxy.doAlloc(object) with an object that need not be a dS, as a host whose
// data-source class breaks the contract would; the exception stays pending for Java.
extern "C" JNIEXPORT jlong JNICALL Java_nativetest_SonelleCore_doAllocWithAnyObject(
    JNIEnv* env, jclass, jobject proxy, jobject object) {
    jclass cls = env->GetObjectClass(proxy);
    jmethodID doAlloc = env->GetMethodID(cls, "doAlloc", "(Lcom/vmq/melotrax/pc/x/dS;)J");
    env->DeleteLocalRef(cls);
    // The lookup has failed and its exception is pending, so no further call may be made.
    if (!doAlloc) return 0;
    return env->CallLongMethod(proxy, doAlloc, object);
}

// Runs the read callback on a thread the JVM has not seen, as the platform's file
// player does; {status, actual count, 1 if that thread was left attached}.
extern "C" JNIEXPORT jlongArray JNICALL Java_nativetest_SonelleCore_readCallbackOnNativeThread(
    JNIEnv* env, jclass, jlong source, jlong position, jint count) {
    // Written by the reader thread and read here only after join, so it needs no lock.
    jlong result[3] = {0, 0, 0};
    std::thread reader([&] {
        std::vector<char> buffer(static_cast<size_t>(count));
        UInt32 actual = 0;
        result[0] = AudioFileReadCallback(sourceOf(source), position, static_cast<UInt32>(count),
                                          buffer.data(), &actual);
        result[1] = actual;
        JNIEnv* threadEnv = nullptr;
        // Must be asked on the reader thread itself, before it ends. GetEnv gives JNI_OK only for
        // an attached thread, so 0 means the callback detached it or never attached it.
        result[2] = jvm->GetEnv(reinterpret_cast<void**>(&threadEnv), kJniVersion) == JNI_OK;
    });
    reader.join();
    jlongArray array = env->NewLongArray(3);
    if (array) env->SetLongArrayRegion(array, 0, 3, result);
    return array;
}
