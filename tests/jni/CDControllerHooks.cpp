// Test-only: libCinelet's real CD-controller exports, reached with any object as the
// caller (Java's types would only let a MacAudioCDController through), and the exception
// acquireCounterpart leaves pending handed back beside the handle.
#include <jni.h>

extern "C" {
// Declares three exports by their JNI symbol names and calls them as plain C functions, so the JVM
// never checks what kind of object stands in as self. The handle passes through unchanged: what
// acquireWith returns is what pollWith and releaseWith are given. Only acquireWith takes a pending
// exception away; after the other two it stays pending and is thrown in the Java caller.
JNIEXPORT jlong JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_acquireCounterpart(JNIEnv* env,
                                                                                 jobject self);
JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_releaseCounterpart(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jlong handle);
JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_poll(
    JNIEnv* env, jobject self, jlong handle);

JNIEXPORT jlong JNICALL Java_nativetest_CDControllerHooks_acquireWith(JNIEnv* env, jclass,
                                                                      jobject caller,
                                                                      jobjectArray raised) {
    jlong handle = Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_acquireCounterpart(
        env, caller);
    // The local reference stays usable after the clear, and the clear has to come first: JNI does
    // not allow the array store while an exception is pending.
    if (jthrowable pending = env->ExceptionOccurred()) {
        env->ExceptionClear();
        // The array needs at least one element, of a type that can hold the throwable. Without an
        // exception the slot keeps whatever it held before.
        env->SetObjectArrayElement(raised, 0, pending);
        env->DeleteLocalRef(pending);
    }
    return handle;
}

JNIEXPORT jint JNICALL Java_nativetest_CDControllerHooks_pollWith(JNIEnv* env, jclass,
                                                                  jobject caller, jlong handle) {
    return Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_poll(env, caller, handle);
}

JNIEXPORT void JNICALL Java_nativetest_CDControllerHooks_releaseWith(JNIEnv* env, jclass,
                                                                     jobject caller, jlong handle) {
    Java_com_vmq_melotrax_pc_mediaplayer_osx_MacAudioCDController_releaseCounterpart(env, caller,
                                                                                     handle);
}
}
