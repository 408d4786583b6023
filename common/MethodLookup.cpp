#include "JNIHelpers.h"

jmethodID getMethodForInstance(JNIEnv* env, jobject object, const char* name,
                               const char* signature) {
    jclass cls = env->GetObjectClass(object);
    jmethodID method = env->GetMethodID(cls, name, signature);
    bool raised = env->ExceptionCheck();
    env->DeleteLocalRef(cls);
    return raised ? nullptr : method;
}
