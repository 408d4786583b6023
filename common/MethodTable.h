#pragma once
// Looking up the Java methods native code calls: one method, or a table of them at once.
// A method the class lacks comes back as 0. Its NoSuchMethodError is cleared, for callers
// that report a missing method in their own words, or left pending for the Java caller of
// the export that looked it up (IfMissing::kLeaveForJavaCaller).
#include <jni.h>

#include <array>
#include <cstddef>

struct JavaMethod {
    const char* name;
    const char* signature;
};

enum class IfMissing { kClear, kLeaveForJavaCaller };

jmethodID lookUpMethod(JNIEnv* env, jclass cls, const JavaMethod& method,
                       IfMissing ifMissing = IfMissing::kClear);
// On the object's own class.
jmethodID lookUpMethodOf(JNIEnv* env, jobject object, const JavaMethod& method,
                         IfMissing ifMissing = IfMissing::kClear);

// The methods of a list, looked up on one class, in the list's order.
template <std::size_t N>
class MethodTable {
public:
    MethodTable() = default;
    MethodTable(JNIEnv* env, jclass cls, const JavaMethod (&methods)[N]) : methods_(&methods) {
        for (std::size_t i = 0; i < N; ++i) ids_[i] = cls ? lookUpMethod(env, cls, methods[i]) : 0;
    }

    jmethodID operator[](std::size_t index) const { return ids_[index]; }
    // The first method the class lacks, or null when it has them all.
    const JavaMethod* firstMissing() const {
        for (std::size_t i = 0; i < N; ++i) {
            if (!ids_[i]) return methods_ ? &(*methods_)[i] : nullptr;
        }
        return nullptr;
    }
    bool complete() const { return methods_ && !firstMissing(); }

private:
    const JavaMethod (*methods_)[N] = nullptr;
    std::array<jmethodID, N> ids_{};
};
