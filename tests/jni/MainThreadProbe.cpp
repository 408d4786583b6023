// Test-only: keeps the process's main thread busy, so a test can queue work behind it.
#include <jni.h>

#include <chrono>
#include <thread>

#include "ui/MainThread.h"

extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_block(JNIEnv*, jclass,
                                                                            jint millis) {
    if (!platform::ui::startMainThread()) return JNI_FALSE;
    return platform::ui::performOnMainThread(
               [millis] { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }, false)
               ? JNI_TRUE
               : JNI_FALSE;
}

// Returns once the main thread has run everything queued to it before this call.
extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_roundTrip(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return JNI_FALSE;
    return platform::ui::performOnMainThread([] {}, true) ? JNI_TRUE : JNI_FALSE;
}
