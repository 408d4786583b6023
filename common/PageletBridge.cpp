#include "JNIHelpers.h"
#include "JniScoped.h"
#include "MessageDelivery.h"

jmethodID receiveNavigationMessageMethod = nullptr;
jmethodID getBridgeMessageParamAsStringMethod = nullptr;

void sendMessageToJava(jobject target, jint message,
                       const std::optional<platform::String>& content) {
    deliverMessageToJava(target, receiveNavigationMessageMethod, message, content);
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
