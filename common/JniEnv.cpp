/*
 * Keeps the VM pointer received at load time and uses it to give the calling thread a JNIEnv,
 * attaching the thread if needed.
 */
#include "JNIHelpers.h"

JavaVM* jvm = nullptr;

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    jvm = vm;
    return kJniVersion;
}

jint GetJNIEnv(JNIEnv** env, JNIAttachedFlag* attached) {
    *attached = JNIAttachedFlag{};
    if (!jvm) return 0;
    jint status = jvm->GetEnv(reinterpret_cast<void**>(env), kJniVersion);
    if (status != JNI_EDETACHED) return status;
    status = jvm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
    // Set only when this call did the attaching, so the caller knows whether detaching falls to
    // it.
    if (status == JNI_OK) *attached = JNIAttachedFlag{true};
    return status;
}
