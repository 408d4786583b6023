#pragma once
// The one way native code calls a Java method, and the one rule for what the method throws.
//
// The rule: an exception the call leaves behind is described once on standard error and
// cleared at once (clearPendingException). Every thread but the host's own caller needs
// that: a platform thread, the main thread and a thread attached for the call have no Java
// caller that would ever see it, and no further JNI call may run while it is pending. On
// the host's own thread inside an export the same holds whenever the export goes on
// calling JNI. Only an export that returns to Java straight after the call, and whose Java
// caller must see the exception, leaves it pending, and says so:
// JavaCall(env, OnThrow::kLeaveForJavaCaller).
#include <jni.h>

#include <optional>
#include <type_traits>

#include "PendingException.h"

enum class OnThrow { kDescribeAndClear, kLeaveForJavaCaller };

class JavaCall {
public:
    explicit JavaCall(JNIEnv* env, OnThrow onThrow = OnThrow::kDescribeAndClear)
        : env_(env), onThrow_(onThrow) {}

    // target.method(args) for a method with a result (jboolean, jint, jlong, jobject or an
    // array or string type): the answer, or nothing when the environment, the target or the
    // method is missing (nothing is called) or the method threw. An object answer is a new
    // local reference.
    template <typename R, typename... Args>
    std::optional<R> call(jobject target, jmethodID method, Args... args) const {
        if (!env_ || !target || !method) return std::nullopt;
        R answer = invoke<R>(target, method, args...);
        if (threw()) return std::nullopt;
        return answer;
    }

    // target.method(args) for a void method: true when it ran and returned normally.
    template <typename... Args>
    bool callVoid(jobject target, jmethodID method, Args... args) const {
        if (!env_ || !target || !method) return false;
        env_->CallVoidMethod(target, method, args...);
        return !threw();
    }

private:
    template <typename R, typename... Args>
    R invoke(jobject target, jmethodID method, Args... args) const {
        if constexpr (std::is_same_v<R, jboolean>) {
            return env_->CallBooleanMethod(target, method, args...);
        } else if constexpr (std::is_same_v<R, jint>) {
            return env_->CallIntMethod(target, method, args...);
        } else if constexpr (std::is_same_v<R, jlong>) {
            return env_->CallLongMethod(target, method, args...);
        } else {
            static_assert(std::is_convertible_v<R, jobject>, "a JNI result type");
            return static_cast<R>(env_->CallObjectMethod(target, method, args...));
        }
    }

    // Applies the rule; true when the call threw.
    bool threw() const {
        if (onThrow_ == OnThrow::kLeaveForJavaCaller) return env_->ExceptionCheck();
        return clearPendingException(env_);
    }

    JNIEnv* env_;
    OnThrow onThrow_;
};
