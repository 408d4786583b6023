#include "JNIHelpers.h"

jmethodID getMethodForInstance(JNIEnv* env, jobject object, const char* name,
                               const char* signature) {
    jclass cls = env->GetObjectClass(object);
    jmethodID method = env->GetMethodID(cls, name, signature);
    bool raised = env->ExceptionCheck();
    env->DeleteLocalRef(cls);
    return raised ? nullptr : method;
}

jmethodID getOptionalMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID method = env->GetMethodID(cls, name, signature);
    if (!env->ExceptionCheck()) return method;
    env->ExceptionClear();
    return nullptr;
}

jmethodID getOptionalMethodForInstance(JNIEnv* env, jobject object, const char* name,
                                       const char* signature) {
    jmethodID method = getMethodForInstance(env, object, name, signature);
    if (!method) env->ExceptionClear();
    return method;
}
