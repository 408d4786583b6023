/*
 * Finds a method on an object's own class, leaving the exception of a failed lookup pending for
 * Java.
 */
#include "JNIHelpers.h"
#include "MethodTable.h"

jmethodID getMethodForInstance(JNIEnv* env, jobject object, const char* name,
                               const char* signature) {
    return lookUpMethodOf(env, object, {name, signature}, IfMissing::kLeaveForJavaCaller);
}
