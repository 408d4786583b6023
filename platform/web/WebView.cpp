/*
 * Drives one WebKitGTK view for its owner: starts loads, moves through history, and turns backend
 * progress and failures into notifications and delegate calls. A load is escaped and checked, then
 * waits for the page rules. A GET then goes straight to the backend, while a POST is kept in
 * ownPost and submitted by a script as a form, after a blank page is loaded if there is no
 * document yet. Once the view is closed, new loads, history moves and progress notifications do
 * nothing.
 */
#include "web/WebView.h"

#include <glib.h>

#include <cstdio>

#include "foundation/Text.h"
#include "ui/NotificationCenter.h"
#include "web/OwnPost.h"
#include "web/WebContext.h"
#include "web/WebViewImpl.h"

namespace platform::web {
namespace {

// The key under which the backend view carries its Impl, set by the constructor and cleared by the
// destructor.
constexpr const char* kImplKey = "melotrax-web-view";

WebKitWebView* makeBackendView(WebKitWebView* opener) {
    // A page's new window shares its opener's web process, settings and user content.
    gpointer made = opener ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, nullptr)
                           : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedWebContext(),
                                          "user-content-manager", sharedUserContent(), nullptr);
    // A new widget starts with a floating reference; sinking it gives this class a real one, which
    // the destructor drops.
    return WEBKIT_WEB_VIEW(g_object_ref_sink(made));
}

}  // namespace

WebKitWebView* WebView::Impl::opener = nullptr;
std::vector<WebView::Impl*> WebView::Impl::openedViews;

// Gives null for a null view, for a view not made by this class, and for one whose WebView is
// already being destroyed.
WebView::Impl* WebView::Impl::of(WebKitWebView* view) {
    return view ? static_cast<Impl*>(g_object_get_data(G_OBJECT(view), kImplKey)) : nullptr;
}

WebView::WebView() : impl_(std::make_unique<Impl>(*this)) {
    impl_->view = makeBackendView(Impl::opener);
    // While opener is set, a view under construction counts as opened by a page. The flag makes
    // loadRequest do nothing, since the backend loads the page itself; openedViews holds a bare
    // pointer that the destructor erases.
    if (Impl::opener) {
        impl_->openedByPage = true;
        Impl::openedViews.push_back(impl_.get());
    }
    g_object_set_data(G_OBJECT(impl_->view), kImplKey, impl_.get());
    impl_->connectSignals();
}

// The order matters: the waiting load is cancelled because it refers to the Impl, and the signal
// handlers go before the load is stopped and the widget destroyed, so signals raised by those
// steps cannot reach an Impl on its way out.
WebView::~WebView() {
    cancelPageRulesWait(impl_.get());
    std::erase(Impl::openedViews, impl_.get());
    for (gulong id : impl_->handlers) g_signal_handler_disconnect(impl_->view, id);
    g_object_set_data(G_OBJECT(impl_->view), kImplKey, nullptr);
    webkit_web_view_stop_loading(impl_->view);
    gtk_widget_destroy(GTK_WIDGET(impl_->view));
    g_object_unref(impl_->view);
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
    // Shared with setURL; the returned copy is made while the lock is held.
    std::lock_guard lock(impl_->urlMutex);
    return impl_->url;
}

double WebView::estimatedProgress() const {
    return webkit_web_view_get_estimated_load_progress(impl_->view);
}

void WebView::stopLoading() {
    // A load still waiting for the rules is unknown to the backend, so it has to be cancelled
    // separately.
    cancelPageRulesWait(impl_.get());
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
    // Stops first, then sets the flag that loads, history moves and notifications check.
    stopLoading();
    impl_->closed = true;
}

void WebView::makeFirstResponder() {
    gtk_widget_grab_focus(GTK_WIDGET(impl_->view));
}

void WebView::setPageScale(double widgetPixelsPerCssPixel) {
    // Zero, negative and NaN scales are ignored and the current zoom stays. A scale of 1.5 shows
    // one CSS pixel as 1.5 widget pixels.
    if (widgetPixelsPerCssPixel > 0)
        webkit_web_view_set_zoom_level(impl_->view, widgetPixelsPerCssPixel);
}

_GtkWidget* WebView::widget() const {
    return GTK_WIDGET(impl_->view);
}

// The load may run after this call has returned, so the lambda copies the URL, method and body. It
// holds the Impl by reference, which is why stopLoading and the destructor cancel the wait under
// that same address.
void WebFrame::loadRequest(const URLRequest& request) {
    WebView::Impl& impl = *view_.impl_;
    // A page's new window: the backend loads this same request into it.
    if (impl.closed || impl.openedByPage || !request.url) return;
    // The backend reads the text as Latin-1: characters outside ASCII go as their
    // percent-escaped UTF-8, as a browser's address bar sends them.
    gchar* escaped =
        g_uri_escape_string(toUtf8(*request.url).c_str(), "!#$%&'()*+,/:;=?@[]~", FALSE);
    // "%" is among the characters left alone, so an existing "%20" is not escaped twice, while a
    // space becomes "%20" and "é" becomes "%C3%A9".
    std::string url = escaped;
    g_free(escaped);
    // Text that is no absolute URL, such as "page.html" without a scheme, is dropped without an
    // error.
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr)) return;
    // No page before the rules against pings are in place.
    whenPageRulesReady(&impl, [&impl, url, method = request.method, body = request.body] {
        if (impl.closed) return;  // released or closed while the rules were compiled
        if (method != "POST") {
            // A plain load replaces a POST still waiting for its blank page.
            impl.ownPost.reset();
            WebKitURIRequest* uriRequest = webkit_uri_request_new(url.c_str());
            webkit_web_view_load_request(impl.view, uriRequest);
            g_object_unref(uriRequest);
            return;
        }
        // Stored before either branch, since submitOwnPost reads it; a missing body is treated as
        // an empty one.
        impl.ownPost = WebView::Impl::OwnPost{url, decodeFormBody(body.value_or(Data{}))};
        if (impl.owner.mainFrameURL()) {
            impl.submitOwnPost();
        } else {
            // A form needs a document to live in.
            impl.blankPageForPost = true;
            // The flag set above lets decideNavigation accept this about:blank step without asking
            // the policy delegate.
            webkit_web_view_load_html(impl.view, "<!DOCTYPE html><html></html>", "about:blank");
        }
    });
}

std::string WebFrame::description() const {
    auto url = view_.mainFrameURL();
    char address[32];
    // The address tells frames of different views apart in the log. 32 bytes are ample for a
    // 64-bit pointer: "0x" and 16 digits take 18.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<WebFrame: ") + address +
           " name=(main) URL=" + (url ? toUtf8(*url) : "(none)") + ">";
}

// Domain "web", code 0 and message "Downloads are refused" give: Error Domain=web Code=0
// "Downloads are refused".
std::string WebError::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + toUtf8(message) +
           "\"";
}

std::string WebError::userInfoDescription() const {
    return "{\n    NSErrorFailingURLStringKey = \"" + toUtf8(failingURL) +
           "\";\n    NSLocalizedDescription = \"" + toUtf8(message) + "\";\n}";
}

void WebView::Impl::setURL(const char* uri) {
    std::lock_guard lock(urlMutex);
    // The backend says "" where there is no page (a failed first load, a dead web process).
    if (uri && *uri) {
        url = fromUtf8(uri);
    } else {
        url.reset();
    }
}

void WebView::Impl::postProgress(const char* name) {
    // Checked on each call, because a delegate or observer may close the view in the middle of a
    // load.
    if (closed) return;
    ui::Notification notification{name, &owner, {}};
    ui::NotificationCenter::defaultCenter().post(notification);
}

void WebView::Impl::loadStarted() {
    loadFailed = false;
    loadActive = true;
    // No real estimate is negative, so the first one is reported even if it is 0.
    lastEstimate = -1;
    postProgress(WebViewProgressStartedNotification);
}

void WebView::Impl::loadEnded() {
    postsInFlight.clear();
    // A load that reports both a failure and an end posts the finished notification once. The
    // POSTs in flight are cleared before this check, whether or not a load was active.
    if (!loadActive) return;
    loadActive = false;
    postProgress(WebViewProgressFinishedNotification);
}

void WebView::Impl::updateProgress() {
    // Only a load that has started: the backend moves its estimate before the policy is
    // asked, and back to 0 when a load ends.
    if (!loadActive) return;
    double estimate = webkit_web_view_get_estimated_load_progress(view);
    // Estimates of 0.3, 0.3, 0.5 and 1.0 post two notifications, for 0.3 and 0.5.
    if (estimate >= 1.0 || estimate == lastEstimate) return;  // the finish says "1.0"
    lastEstimate = estimate;
    postProgress(WebViewProgressEstimateChangedNotification);
}

// The delegate hears of the failure before the finished notification goes out. Without a delegate
// the load is still ended, so progress does not stay active.
void WebView::Impl::reportFailedLoad(const std::string& message, const std::string& failingURL) {
    if (closed) return;
    if (frameLoadDelegate) {
        WebError failure{fromUtf8(message), "melotrax-web", 0, fromUtf8(failingURL)};
        frameLoadDelegate->didFailLoad(owner, failure, frame);
    }
    loadEnded();
}

void WebView::Impl::reportRefusedDownload(const std::string& uri) {
    // If the delegate releases the view during this call, the scope puts off its destruction until
    // the outermost callback has ended.
    CallbackScope scope(*this);
    reportFailedLoad("Downloads are refused", uri);
}

// Needs ownPost to be set. The script is built first because the reset destroys the URL and fields
// it is made from.
void WebView::Impl::submitOwnPost() {
    std::string script = ownPostScript(ownPost->url, ownPost->fields);
    ownPost.reset();
    // An isolated world: the page's own scripts cannot see or change the form.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, "melotrax-post", nullptr, nullptr,
                                        nullptr, nullptr);
}

// Coordinates are printed with six decimals, so x = 12.5 appears as 12.500000.
std::string MouseEvent::description() const {
    return ("NSEvent: type=" + type + " loc=(" + std::to_string(x) + "," + std::to_string(y) +
            ") time=" + std::to_string(timestampMs) + " flags=" + std::to_string(modifiers));
}

}  // namespace platform::web
