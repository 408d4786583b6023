#include "MessageDelivery.h"

#include "JNIHelpers.h"
#include "JniScoped.h"
#include "log/SystemLog.h"

void deliverMessageToJava(jobject target, jmethodID method, jint message,
                          const std::optional<platform::String>& content, OnThrow onThrow) {
    JniAttachment attachment;
    if (attachment.status() != JNI_OK) {
        NSLog("Could not attach to JVM");
        return;
    }
    JNIEnv* env = attachment.env();
    if (!env || !target || !method) return;
    // A thread attached just for this call has no Java caller to see the exception.
    if (attachment.attachedHere()) onThrow = OnThrow::kDescribeAndClear;
    LocalRef<jstring> text(env, getAsJavaString(env, content));
    JavaCall(env, onThrow).callVoid(target, method, message, text.get());
}
