#include "MessageDelivery.h"

#include "JNIHelpers.h"
#include "JniScoped.h"
#include "log/SystemLog.h"

void deliverMessageToJava(jobject target, jmethodID method, jint message,
                          const std::optional<platform::String>& content) {
    JniAttachment attachment;
    if (attachment.status() != JNI_OK) {
        NSLog("Could not attach to JVM");
        return;
    }
    JNIEnv* env = attachment.env();
    if (!env || !target || !method) return;
    LocalRef<jstring> text(env, getAsJavaString(env, content));
    env->CallVoidMethod(target, method, message, text.get());
    // On a thread attached just for this call nobody else would ever see it.
    if (attachment.attachedHere() && env->ExceptionCheck()) env->ExceptionDescribe();
}
