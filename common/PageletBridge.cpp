#include "JNIHelpers.h"
#include "JniScoped.h"
#include "log/SystemLog.h"

jmethodID receiveNavigationMessageMethod = nullptr;
jmethodID getBridgeMessageParamAsStringMethod = nullptr;

void sendMessageToJava(jobject target, jint message,
                       const std::optional<platform::String>& content) {
    JniAttachment attachment;
    if (attachment.status() != JNI_OK) {
        NSLog("Could not attach to JVM");
        return;
    }
    JNIEnv* env = attachment.env();
    if (!env || !target || !receiveNavigationMessageMethod) return;
    LocalRef<jstring> text(env, getAsJavaString(env, content));
    env->CallVoidMethod(target, receiveNavigationMessageMethod, message, text.get());
    if (attachment.attachedHere() && env->ExceptionCheck()) env->ExceptionDescribe();
}

std::optional<platform::String> getJavaBridgeMessageParamAsNativeString(JNIEnv* env,
                                                                        jobject browser,
                                                                        jobject message,
                                                                        jint index) {
    if (!browser || !getBridgeMessageParamAsStringMethod) return std::nullopt;
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(
                                    browser, getBridgeMessageParamAsStringMethod, message, index)));
    if (env->ExceptionCheck() || !text) return std::nullopt;
    return getAsNativeString(env, text.get());
}
