#include "JavaThread.h"

#include <cstdint>

#include "JNIHelpers.h"

namespace {

class DetachAtThreadExit {
public:
    ~DetachAtThreadExit() {
        if (armed_ && jvm) jvm->DetachCurrentThread();
    }
    void arm() { armed_ = true; }

private:
    bool armed_ = false;
};

thread_local DetachAtThreadExit detachAtThreadExit;

}  // namespace

JNIEnv* currentJNIEnv() {
    JNIEnv* env = nullptr;
    JNIAttachedFlag attached{};
    if (GetJNIEnv(&env, &attached) != JNI_OK) return nullptr;
    if (attached) detachAtThreadExit.arm();
    return env;
}

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}
