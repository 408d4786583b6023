#pragma once
// The view's state over its WebKitWebView, shared by the view's operations, its signal
// handlers and its pending policy decisions. Main thread only, but for the URL.
#include <webkit2/webkit2.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "web/FormEncoding.h"
#include "web/WebView.h"

namespace platform::web {

struct WebView::Impl {
    explicit Impl(WebView& owner) : owner(owner), frame(owner) {}

    static Impl& of(WebView& view) { return *view.impl_; }
    // The view that owns this backend view, if any.
    static Impl* of(WebKitWebView* view);

    WebView& owner;
    WebFrame frame;
    WebKitWebView* view = nullptr;  // a reference of our own (sunk)
    std::vector<gulong> handlers;

    FrameLoadDelegate* frameLoadDelegate = nullptr;
    PolicyDelegate* policyDelegate = nullptr;
    UIDelegate* uiDelegate = nullptr;

    // Lifetime (ViewLifetime.cpp).
    std::atomic<int> references{1};
    int callbackDepth = 0;  // our signal handlers running on the stack
    bool released = false;  // the last reference is gone
    bool destructionQueued = false;
    bool closed = false;
    void lastReferenceGone();
    void destroyOnceUnwound();
    void destroy();

    // The main frame's URL as the backend last told it; read from any thread.
    mutable std::mutex urlMutex;
    std::optional<String> url;
    void setURL(const char* uri);

    // A main-frame load the owner's policy let go ahead has started and not ended.
    bool loadActive = false;
    bool loadFailed = false;
    double lastEstimate = -1;
    void loadStarted();
    void loadEnded();
    void postProgress(const char* name);
    void updateProgress();
    // A load that ended with no signal of its own (a refused download, a dead web process).
    void reportFailedLoad(const std::string& message, const std::string& failingURL);
    void reportRefusedDownload(const std::string& uri);

    // Bodies of POSTs the owner approved, for the hops that carry them again (Navigation.cpp).
    struct Post {
        std::string url;
        Data body;
    };
    std::vector<Post> postsInFlight;  // loads that may still be redirected, at their last hop
    std::deque<Post> postedBodies;    // what each URL was last sent, for reloads and history
    std::optional<Data> bodyOfRedirectedPost() const;
    std::optional<Data> lastBodyPostedTo(const std::string& url) const;
    void postApproved(const std::string& url, const Data& body, bool redirect);
    // A refused hop ends its load (and any other carrying the same body).
    void postEnded(const Data& body);
    void responseArrived(const std::string& url);

    // A POST the owner asked for, carried out as a form submission from the page.
    struct OwnPost {
        std::string url;
        FormFields fields;
    };
    std::optional<OwnPost> ownPost;
    // The blank page loaded first when a POST is asked for before any page.
    bool blankPageForPost = false;
    void submitOwnPost();

    // Made as a page's new window while that page's create signal runs: the backend loads
    // the page's request into it, so the owner's load of that request is not made again.
    bool openedByPage = false;
    // While a page's create signal runs: its view, and the views made meanwhile.
    static WebKitWebView* opener;
    static std::vector<Impl*> openedViews;

    void connectSignals();
};

// Counts one of the view's signal handlers for its length: the view is not destroyed while
// one runs, and one that ends after the last release lets the destruction go ahead.
class CallbackScope {
public:
    explicit CallbackScope(WebView::Impl& impl) : impl_(impl) { ++impl_.callbackDepth; }
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    WebView::Impl& impl_;
};

}  // namespace platform::web
