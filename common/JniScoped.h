#pragma once
// RAII over the helper module: a thread's attachment, local references.
#include <jni.h>

#include "JNIHelpers.h"
#include "JniLocalRef.h"

// The environment for one scope. Detaches on exit when this scope attached the thread,
// unless told to keep the attachment (for threads that call Java again and again).
class JniAttachment {
public:
    JniAttachment() { status_ = GetJNIEnv(&env_, &attached_); }
    ~JniAttachment() {
        if (attached_ && !keep_ && jvm) jvm->DetachCurrentThread();
    }
    JniAttachment(const JniAttachment&) = delete;
    JniAttachment& operator=(const JniAttachment&) = delete;

    JNIEnv* env() const { return env_; }
    jint status() const { return status_; }
    bool attachedHere() const { return attached_; }
    void keepAttached() { keep_ = true; }

private:
    JNIEnv* env_ = nullptr;
    JNIAttachedFlag attached_{};
    jint status_ = 0;
    bool keep_ = false;
};
