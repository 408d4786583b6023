/*
 * Resolves method IDs on a class or an object, turning a failed lookup into null.
 */
#include "MethodTable.h"

#include "JniLocalRef.h"

jmethodID lookUpMethod(JNIEnv* env, jclass cls, const JavaMethod& method, IfMissing ifMissing) {
    jmethodID id = env->GetMethodID(cls, method.name, method.signature);
    if (!env->ExceptionCheck()) return id;
    if (ifMissing == IfMissing::kClear) env->ExceptionClear();
    return nullptr;
}

jmethodID lookUpMethodOf(JNIEnv* env, jobject object, const JavaMethod& method,
                         IfMissing ifMissing) {
    // Only the class reference ends with this scope; a method ID is no reference and stays valid
    // while the class is loaded.
    LocalRef<jclass> cls(env, env->GetObjectClass(object));
    return cls ? lookUpMethod(env, cls.get(), method, ifMissing) : nullptr;
}
