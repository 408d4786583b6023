// A view's end: quiet from the last release on, destroyed once the backend has returned.
// Deleting a view inside one of its signals (an alert's modal loop, a delegate call that
// releases it) would free what the backend still uses when the signal returns.
#include <glib.h>

#include "ui/MainThread.h"
#include "web/Alert.h"
#include "web/WebViewImpl.h"

namespace platform::web {
namespace {

gboolean destroyIfUnwound(gpointer data) {
    auto* impl = static_cast<WebView::Impl*>(data);
    impl->destructionQueued = false;
    // A handler of the view still runs further down (this is a modal loop inside it):
    // the outermost one queues the destruction again when it ends.
    if (impl->callbackDepth == 0) impl->destroy();
    return G_SOURCE_REMOVE;
}

}  // namespace

void WebView::retain() {
    impl_->references.fetch_add(1);
}

void WebView::release() {
    if (impl_->references.fetch_sub(1) != 1) return;
    Impl* impl = impl_.get();
    ui::performOnMainThread([impl] { impl->lastReferenceGone(); }, true);
}

bool WebView::isReleased() const {
    return impl_->released;
}

void WebView::Impl::lastReferenceGone() {
    released = true;
    closed = true;
    frameLoadDelegate = nullptr;
    policyDelegate = nullptr;
    uiDelegate = nullptr;
    ownPost.reset();
    dismissAlertsOf(this);
    webkit_web_view_stop_loading(view);
    destroyOnceUnwound();
}

void WebView::Impl::destroyOnceUnwound() {
    if (destructionQueued) return;
    destructionQueued = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, destroyIfUnwound, this, nullptr);
}

void WebView::Impl::destroy() {
    delete &owner;
}

CallbackScope::~CallbackScope() {
    if (--impl_.callbackDepth == 0 && impl_.released) impl_.destroyOnceUnwound();
}

}  // namespace platform::web
