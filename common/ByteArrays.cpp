/*
 * Copies native bytes into a new Java array; a failed allocation also returns null, with the JVM's
 * OutOfMemoryError left pending for the caller.
 */
#include "JNIHelpers.h"

jbyteArray getAsJavaByteArray(JNIEnv* env, const platform::Data& data) {
    if (data.empty()) return nullptr;
    auto length = static_cast<jsize>(data.size());
    jbyteArray array = env->NewByteArray(length);
    if (!array) return nullptr;
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(data.data()));
    return array;
}

jbyteArray getAsJavaByteArray(JNIEnv* env, const std::optional<platform::Data>& data) {
    return data ? getAsJavaByteArray(env, *data) : nullptr;
}
