// A view's end: quiet from its release on, destroyed with its last share (WebView.h).
#include "ui/MainThread.h"
#include "web/Alert.h"
#include "web/WebViewImpl.h"

namespace platform::web {

void WebView::release() {
    Impl* impl = impl_.get();
    ui::performOnMainThread([impl] { impl->quiet(); }, true);
}

bool WebView::isReleased() const {
    return impl_->released;
}

void WebView::Impl::quiet() {
    if (released) return;
    released = true;
    closed = true;
    frameLoadDelegate = nullptr;
    policyDelegate = nullptr;
    uiDelegate = nullptr;
    ownPost.reset();
    // Its modal loop ends; the handler that runs it still holds its share of the view.
    dismissAlertsOf(this);
    webkit_web_view_stop_loading(view);
}

}  // namespace platform::web
