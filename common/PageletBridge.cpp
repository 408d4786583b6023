#include "JNIHelpers.h"
#include "JavaCall.h"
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
    // Read on the main thread, which goes on calling Java: what the method throws is
    // described and cleared, and reads as no parameter.
    std::optional<jstring> answer =
        JavaCall(env).call<jstring>(browser, getBridgeMessageParamAsStringMethod, message, index);
    LocalRef<jstring> text(env, answer.value_or(nullptr));
    if (!text) return std::nullopt;
    return getAsNativeString(env, text.get());
}
