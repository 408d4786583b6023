#pragma once
// RAII over the helper module: a thread's attachment, local references.
#include <jni.h>

#include <utility>

#include "JNIHelpers.h"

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

// A local reference deleted at the end of the scope, for loops that would otherwise
// outgrow the frame's local capacity.
template <typename T = jobject>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& other) noexcept
        : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    T release() { return std::exchange(ref_, nullptr); }

private:
    JNIEnv* env_;
    T ref_;
};
