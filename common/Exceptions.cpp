/*
 * Builds the exception step by step through JNI; JNI_ERR means a lookup or the construction
 * failed, and that step's own exception is pending instead.
 */
#include "JNIHelpers.h"
#include "JniScoped.h"

jint throwException(JNIEnv* env, const char* message) {
    LocalRef<jclass> exceptionClass(env, env->FindClass("java/lang/Exception"));
    if (!exceptionClass) return JNI_ERR;
    jmethodID constructor =
        env->GetMethodID(exceptionClass.get(), "<init>", "(Ljava/lang/String;)V");
    if (!constructor) return JNI_ERR;
    LocalRef<jstring> text(env, env->NewStringUTF(message));
    LocalRef<jthrowable> exception(env, static_cast<jthrowable>(env->NewObject(
                                            exceptionClass.get(), constructor, text.get())));
    if (!exception) return JNI_ERR;
    // Only marks the exception pending: native code runs on until it returns to Java.
    return env->Throw(exception.get());
}
