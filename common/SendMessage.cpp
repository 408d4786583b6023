/*
 * Sends a numbered message through a method the caller names, with deliverMessageToJava's default
 * exception handling.
 */
#include "JNIHelpers.h"
#include "MessageDelivery.h"

void sendMessageToJava(jobject target, jmethodID method, jint message,
                       const std::optional<platform::String>& content) {
    deliverMessageToJava(target, method, message, content);
}
