#pragma once
// What a web view tells its owner and asks it: requests, frames, errors and the three
// delegate interfaces. Delegate calls come on the main thread.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Types.h"

namespace platform::web {

class WebView;

// A request for a URL with a method and an optional body. A missing URL (text that is
// not a URL) loads nothing.
struct URLRequest {
    std::optional<String> url;
    std::string method = "GET";
    std::optional<Data> body;

    static URLRequest requestWithURL(const std::optional<String>& url) { return {url, "GET", {}}; }
    void setHTTPMethod(std::string value) { method = std::move(value); }
    void setHTTPBody(std::optional<Data> value) { body = std::move(value); }
};

// A load error: the backend's message, domain and code, and the URL that failed.
struct WebError {
    String message;
    std::string domain;
    int code = 0;
    String failingURL;
    // For log lines: the error, and its user information as a dictionary.
    std::string description() const;
    std::string userInfoDescription() const;
};

class WebFrame {
public:
    explicit WebFrame(WebView& view) : view_(view) {}
    WebView& webView() const { return view_; }
    // Starts loading the request in this frame.
    void loadRequest(const URLRequest& request);
    // How the frame appears in log lines.
    std::string description() const;

private:
    WebView& view_;
};

// Answers one pending navigation, once, during the delegate call; a navigation the
// delegate leaves unanswered goes ahead.
class PolicyDecisionListener {
public:
    virtual void use() = 0;
    virtual void ignore() = 0;

protected:
    virtual ~PolicyDecisionListener() = default;
};

class FrameLoadDelegate {
public:
    virtual void didFailProvisionalLoad(WebView& view, const WebError& error, WebFrame& frame) = 0;
    virtual void didFailLoad(WebView& view, const WebError& error, WebFrame& frame) = 0;
    virtual void didFinishLoadForFrame(WebView& view, WebFrame& frame) = 0;

protected:
    virtual ~FrameLoadDelegate() = default;
};

class PolicyDelegate {
public:
    // Every navigation of any frame: links, forms (a POST with its body), scripts,
    // redirects, same-document and history moves, loads the owner started.
    virtual void decidePolicyForNavigationAction(WebView& view, const URLRequest& request,
                                                 WebFrame& frame,
                                                 PolicyDecisionListener& listener) = 0;

protected:
    virtual ~PolicyDelegate() = default;
};

// One entry of the page's context menu, by its place in the default menu.
struct ContextMenuItem {
    int index = 0;
    int action = 0;  // the backend's stock action number
};

// A mouse event over the view, as the responder operations see it.
struct MouseEvent {
    std::string type;  // "mouseMoved", "mouseEntered", "mouseExited", "mouseUp"
    double x = 0, y = 0;
    unsigned modifiers = 0;
    unsigned long long timestampMs = 0;
    std::string description() const;
};

class UIDelegate {
public:
    // A page asks for a new window; none refuses. The answered view loads the request.
    virtual WebView* createWebViewWithRequest(WebView& view, const URLRequest& request) = 0;
    virtual void runJavaScriptAlertPanel(WebView& view, const String& message) = 0;
    virtual bool runJavaScriptConfirmPanel(WebView& view, const String& message) = 0;
    // The items to show; none shows no menu.
    virtual std::vector<ContextMenuItem> contextMenuItemsForElement(
        WebView& view, const std::vector<ContextMenuItem>& defaultItems) = 0;

protected:
    virtual ~UIDelegate() = default;
};

}  // namespace platform::web
