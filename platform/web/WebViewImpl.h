#pragma once
// The view's state over its WebKitWebView, shared by the view's operations, its signal
// handlers and its pending policy decisions. Main thread only.
#include <webkit2/webkit2.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "web/WebView.h"

namespace platform::web {

struct WebView::Impl {
    explicit Impl(WebView& owner) : owner(owner), frame(owner) {}

    WebView& owner;
    WebFrame frame;
    WebKitWebView* view = nullptr;  // a reference of our own (sunk)
    std::vector<gulong> handlers;

    FrameLoadDelegate* frameLoadDelegate = nullptr;
    PolicyDelegate* policyDelegate = nullptr;
    UIDelegate* uiDelegate = nullptr;

    std::atomic<int> references{1};
    int callbackDepth = 0;  // delegate calls running on the stack
    bool closed = false;

    // The load in progress has failed: its finish is not a finished load.
    bool loadFailed = false;
    bool progressActive = false;
    double lastEstimate = -1;

    // A POST the owner asked for, carried out as a form submission from the page.
    struct OwnPost {
        std::string url;
        Data body;
        bool approved = false;
    };
    std::optional<OwnPost> ownPost;
    // The blank page loaded first when a POST is asked for before any page.
    bool blankPageForPost = false;
    // A page's form POST whose decision waits for the form's fields.
    std::optional<std::string> formAwaitingFields;

    void connectSignals();
    void postProgress(const char* name);
    void updateProgress();
    void submitOwnPost();
};

// Holds the view (and counts a delegate call) for the length of a signal handler.
class CallbackScope {
public:
    explicit CallbackScope(WebView::Impl& impl);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    WebView::Impl& impl_;
    bool retained_;
};

}  // namespace platform::web
