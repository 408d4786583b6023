#include "web/WebView.h"

#include <glib.h>

#include <atomic>
#include <cstdio>

#include "foundation/Text.h"
#include "ui/MainThread.h"
#include "ui/NotificationCenter.h"
#include "web/FormEncoding.h"
#include "web/OwnPost.h"
#include "web/WebContext.h"
#include "web/WebViewImpl.h"

namespace platform::web {

WebView::WebView() : impl_(std::make_unique<Impl>(*this)) {
    impl_->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(sharedWebContext()));
    g_object_ref_sink(impl_->view);
    impl_->connectSignals();
}

WebView::~WebView() {
    for (gulong id : impl_->handlers) g_signal_handler_disconnect(impl_->view, id);
    webkit_web_view_stop_loading(impl_->view);
    gtk_widget_destroy(GTK_WIDGET(impl_->view));
    g_object_unref(impl_->view);
}

void WebView::retain() {
    impl_->references.fetch_add(1);
}

void WebView::release() {
    if (impl_->references.fetch_sub(1) != 1) return;
    if (ui::isMainThread() && impl_->callbackDepth > 0) {
        // Inside one of our own signal handlers: destroy once the backend has returned.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer view) -> gboolean {
                delete static_cast<WebView*>(view);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        return;
    }
    ui::performOnMainThread([this] { delete this; }, true);
}

void WebView::setFrameLoadDelegate(FrameLoadDelegate* delegate) {
    impl_->frameLoadDelegate = delegate;
}
void WebView::setPolicyDelegate(PolicyDelegate* delegate) {
    impl_->policyDelegate = delegate;
}
void WebView::setUIDelegate(UIDelegate* delegate) {
    impl_->uiDelegate = delegate;
}

WebFrame& WebView::mainFrame() {
    return impl_->frame;
}

std::optional<String> WebView::mainFrameURL() const {
    const char* uri = webkit_web_view_get_uri(impl_->view);
    if (!uri) return std::nullopt;
    return fromUtf8(uri);
}

double WebView::estimatedProgress() const {
    return webkit_web_view_get_estimated_load_progress(impl_->view);
}

void WebView::stopLoading() {
    webkit_web_view_stop_loading(impl_->view);
}

bool WebView::goBack() {
    if (impl_->closed || !webkit_web_view_can_go_back(impl_->view)) return false;
    webkit_web_view_go_back(impl_->view);
    return true;
}

bool WebView::goForward() {
    if (impl_->closed || !webkit_web_view_can_go_forward(impl_->view)) return false;
    webkit_web_view_go_forward(impl_->view);
    return true;
}

void WebView::reload() {
    if (!impl_->closed) webkit_web_view_reload(impl_->view);
}

void WebView::close() {
    webkit_web_view_stop_loading(impl_->view);
    impl_->closed = true;
}

void WebView::makeFirstResponder() {
    gtk_widget_grab_focus(GTK_WIDGET(impl_->view));
}

void WebView::setPageScale(double widgetPixelsPerCssPixel) {
    if (widgetPixelsPerCssPixel > 0)
        webkit_web_view_set_zoom_level(impl_->view, widgetPixelsPerCssPixel);
}

_GtkWidget* WebView::widget() const {
    return GTK_WIDGET(impl_->view);
}

void WebFrame::loadRequest(const URLRequest& request) {
    WebView::Impl& impl = *view_.impl_;
    if (impl.closed || !request.url) return;
    // The backend reads the text as Latin-1: characters outside ASCII go as their
    // percent-escaped UTF-8, as a browser's address bar sends them.
    gchar* escaped =
        g_uri_escape_string(toUtf8(*request.url).c_str(), "!#$%&'()*+,/:;=?@[]~", FALSE);
    std::string url = escaped;
    g_free(escaped);
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr)) return;
    if (request.method != "POST") {
        impl.ownPost.reset();
        WebKitURIRequest* uriRequest = webkit_uri_request_new(url.c_str());
        webkit_web_view_load_request(impl.view, uriRequest);
        g_object_unref(uriRequest);
        return;
    }
    impl.ownPost = WebView::Impl::OwnPost{url, request.body.value_or(Data{}), false};
    if (webkit_web_view_get_uri(impl.view)) {
        impl.submitOwnPost();
    } else {
        // A form needs a document to live in.
        impl.blankPageForPost = true;
        webkit_web_view_load_html(impl.view, "<!DOCTYPE html><html></html>", "about:blank");
    }
}

std::string WebFrame::description() const {
    auto url = view_.mainFrameURL();
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<WebFrame: ") + address +
           " name=(main) URL=" + (url ? toUtf8(*url) : "(none)") + ">";
}

std::string WebError::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + toUtf8(message) +
           "\"";
}

std::string WebError::userInfoDescription() const {
    return "{\n    NSErrorFailingURLStringKey = \"" + toUtf8(failingURL) +
           "\";\n    NSLocalizedDescription = \"" + toUtf8(message) + "\";\n}";
}

namespace {

// A view whose last reference is gone already has its deletion queued on the main thread;
// a signal handled before that must not take it back from zero and delete it a second time.
bool retainIfReferenced(std::atomic<int>& references) {
    int count = references.load();
    while (count > 0) {
        if (references.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

}  // namespace

CallbackScope::CallbackScope(WebView::Impl& impl)
    : impl_(impl), retained_(retainIfReferenced(impl.references)) {
    ++impl_.callbackDepth;
}

CallbackScope::~CallbackScope() {
    --impl_.callbackDepth;
    if (retained_) impl_.owner.release();
}

void WebView::Impl::postProgress(const char* name) {
    ui::Notification notification{name, &owner, {}};
    ui::NotificationCenter::defaultCenter().post(notification);
}

void WebView::Impl::updateProgress() {
    double estimate = webkit_web_view_get_estimated_load_progress(view);
    if (!progressActive) {
        progressActive = true;
        lastEstimate = -1;
        postProgress(WebViewProgressStartedNotification);
    }
    if (estimate >= 1.0) {
        progressActive = false;
        postProgress(WebViewProgressFinishedNotification);
    } else if (estimate != lastEstimate) {
        lastEstimate = estimate;
        postProgress(WebViewProgressEstimateChangedNotification);
    }
}

void WebView::Impl::submitOwnPost() {
    std::string script = ownPostScript(ownPost->url, decodeFormBody(ownPost->body));
    // An isolated world: the page's own scripts cannot see or change the form.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, "melotrax-post", nullptr, nullptr,
                                        nullptr, nullptr);
}

std::string MouseEvent::description() const {
    return ("NSEvent: type=" + type + " loc=(" + std::to_string(x) + "," + std::to_string(y) +
            ") time=" + std::to_string(timestampMs) + " flags=" + std::to_string(modifiers));
}

}  // namespace platform::web
