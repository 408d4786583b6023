/*
 * Blocks the caller until the main thread has built the view, then gives up the provider's own
 * share of it.
 */
#include "WebKitProvider.h"

#include "Pagelet.h"
#include "log/SystemLog.h"
#include "ui/MainThread.h"

WebKitProvider::WebKitProvider(JNIEnv* env, jobject caller) : jref(env, caller) {}

void WebKitProvider::createPageletHelper() {
    // Leaves jref empty, so one provider makes one view.
    webkit = Pagelet::initForJNI(std::move(jref));
}

std::shared_ptr<Pagelet> WebKitProvider::createPagelet() {
    platform::ui::performOnMainThread([this] { createPageletHelper(); }, true);
    if (webkit) {
        NSLog("WebKit instance: %@", *webkit);
    } else {
        NSLog("WebKit instance: (null)");
    }
    return std::move(webkit);
}
