#pragma once
// Java access from any thread of the library: the recorder's thread calls Java for every
// buffer, so an attachment made here is kept until that thread ends, and the thread is
// detached as it exits (the JVM cannot shut down while a native thread stays attached).
#include <jni.h>

#include <cstdint>

// The calling thread's environment, or null when none can be had.
JNIEnv* currentJNIEnv();

// Describes (on standard error) and clears a pending Java exception; true if there was one.
// Used wherever more JNI calls follow a call into Java.
bool clearPendingException(JNIEnv* env);

// An int for the log lines that print references and method IDs as numbers.
template <typename T>
int asLogInt(T* pointer) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pointer));
}
