#pragma once
// Owners for what the import job borrows from the virtual machine: local references
// (common's), string contents.
#include <jni.h>

#include "JniLocalRef.h"
#include "PendingException.h"

namespace ripwell {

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

}  // namespace ripwell
