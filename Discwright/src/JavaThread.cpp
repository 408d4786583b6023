/*
 * Schedules a detach only for a thread this call attached, leaving Java's own threads alone.
 */
#include "JavaThread.h"

#include "JNIHelpers.h"
#include "ThreadDetach.h"

JNIEnv* currentJNIEnv() {
    JNIEnv* env = nullptr;
    JNIAttachedFlag attached{};
    if (GetJNIEnv(&env, &attached) != JNI_OK) return nullptr;
    if (attached) DetachFromJvmAtThreadExit();
    return env;
}
