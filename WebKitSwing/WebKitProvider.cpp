#include "WebKitProvider.h"

#include "Pagelet.h"
#include "log/SystemLog.h"
#include "ui/MainThread.h"

WebKitProvider::WebKitProvider(JNIEnv* env, jobject caller)
    : env_(env), jref(env->NewGlobalRef(caller)) {}

WebKitProvider::~WebKitProvider() {
    // Still ours only when no view took it over.
    if (jref && !webkit) env_->DeleteGlobalRef(jref);
}

void WebKitProvider::createPageletHelper() {
    webkit = Pagelet::initForJNI(jref);
}

Pagelet* WebKitProvider::createPagelet() {
    platform::ui::performOnMainThread([this] { createPageletHelper(); }, true);
    if (webkit) {
        NSLog("WebKit instance: %@", *webkit);
    } else {
        NSLog("WebKit instance: (null)");
    }
    return webkit;
}
