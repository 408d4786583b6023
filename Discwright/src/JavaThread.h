#pragma once
// Java access from any thread of the library: the recorder's thread calls Java for every
// buffer, so an attachment made here is kept until that thread ends, and the thread is
// detached as it exits (the JVM cannot shut down while a native thread stays attached).
#include <jni.h>

// The calling thread's environment, or null when none can be had.
JNIEnv* currentJNIEnv();
