/*
 * Converts between Java strings and native UTF-16 strings by copying the code units unchanged. A
 * null Java string becomes the text "[null]", while an absent native string becomes a null
 * reference.
 */
#include "JNIHelpers.h"

platform::String getAsNativeString(JNIEnv* env, jstring text) {
    if (!text) return u"[null]";
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (env->ExceptionCheck() || !chars) {
        if (chars) env->ReleaseStringChars(text, chars);
        return u"[error]";
    }
    // The length is asked for separately because GetStringChars does not promise a terminating
    // zero.
    jsize length = env->GetStringLength(text);
    platform::String result(reinterpret_cast<const char16_t*>(chars),
                            static_cast<std::size_t>(length));
    env->ReleaseStringChars(text, chars);
    return result;
}

jstring getAsJavaString(JNIEnv* env, const platform::String& text) {
    return env->NewString(reinterpret_cast<const jchar*>(text.data()),
                          static_cast<jsize>(text.size()));
}

jstring getAsJavaString(JNIEnv* env, const std::optional<platform::String>& text) {
    return text ? getAsJavaString(env, *text) : nullptr;
}
