/*
 * Prints and clears the thread's pending Java exception, if there is one.
 */
#include "PendingException.h"

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}
