#pragma once
// The one rule for a Java exception a callback left pending: before any further JNI call,
// and always on a platform thread, it is described on standard error and cleared.
#include <jni.h>

// True when an exception was pending (it is described and cleared now).
bool clearPendingException(JNIEnv* env);
