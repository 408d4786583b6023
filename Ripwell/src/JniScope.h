#pragma once
// Owners for what the import job borrows from the virtual machine: local references,
// string contents. The library has no helper module, so these are its own.
#include <jni.h>

namespace ripwell {

template <typename T>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T ref) : mEnv(env), mRef(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef() {
        if (mRef) mEnv->DeleteLocalRef(mRef);
    }
    T get() const { return mRef; }
    explicit operator bool() const { return mRef != nullptr; }

private:
    JNIEnv* mEnv;
    T mRef;
};

// A string's modified UTF-8 contents, given back when the owner goes; null for a null string.
class UtfChars {
public:
    UtfChars(JNIEnv* env, jstring text)
        : mEnv(env), mText(text), mChars(text ? env->GetStringUTFChars(text, nullptr) : nullptr) {}
    UtfChars(const UtfChars&) = delete;
    UtfChars& operator=(const UtfChars&) = delete;
    ~UtfChars() {
        if (mChars) mEnv->ReleaseStringUTFChars(mText, mChars);
    }
    const char* get() const { return mChars; }

private:
    JNIEnv* mEnv;
    jstring mText;
    const char* mChars;
};

// Describes and clears a pending Java exception; true when there was one.
inline bool ClearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

}  // namespace ripwell
