#pragma once
// The one owner of a JNI global reference: made on the thread that has the object, dropped
// from whichever thread lets it go last (that thread is attached for the drop when it is
// not attached, and detached again).
#include <jni.h>

#include <utility>

class GlobalRef {
public:
    GlobalRef() = default;
    // A new global reference to the object; none for a null object.
    GlobalRef(JNIEnv* env, jobject object)
        : ref_(env && object ? env->NewGlobalRef(object) : nullptr) {}
    ~GlobalRef() { reset(); }
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;
    GlobalRef(GlobalRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    GlobalRef& operator=(GlobalRef&& other) noexcept {
        if (this != &other) {
            reset();
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }

    jobject get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void reset();

private:
    jobject ref_ = nullptr;
};

// Deletes a global reference from any thread; the core of GlobalRef and deleteGlobalRef.
void dropGlobalRef(jobject globalRef);
