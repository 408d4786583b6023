#pragma once
// The web view: one page with its main frame, history, progress and the three delegates
// that the view's owner answers (frame loads, navigation policy, UI). Every operation and
// every delegate call runs on the main thread; create and destroy a view there too.
// Progress is posted at the default notification centre with the view as sender.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Types.h"
#include "web/WebDelegates.h"

struct _GtkWidget;

namespace platform::web {

inline constexpr const char* WebViewProgressStartedNotification =
    "WebViewProgressStartedNotification";
inline constexpr const char* WebViewProgressEstimateChangedNotification =
    "WebViewProgressEstimateChangedNotification";
inline constexpr const char* WebViewProgressFinishedNotification =
    "WebViewProgressFinishedNotification";

class WebView {
public:
    // Main thread only. Needs the main thread to be running. The view starts with one
    // reference, held by its creator.
    WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Any thread. From the last release on, the view is quiet: it calls no delegate, loads
    // nothing, and an alert it shows ends. It is destroyed on the main thread once none of
    // its signal handlers or dialogs is running, never inside a call of the backend.
    // The last release waits for the main thread unless it runs there.
    void retain();
    void release();
    // Main thread: the last reference is gone.
    bool isReleased() const;

    void setFrameLoadDelegate(FrameLoadDelegate* delegate);
    void setPolicyDelegate(PolicyDelegate* delegate);
    void setUIDelegate(UIDelegate* delegate);

    WebFrame& mainFrame();
    // Any thread: the main frame's URL text, none when the view has no page.
    std::optional<String> mainFrameURL() const;
    double estimatedProgress() const;

    void stopLoading();
    // False when there was nowhere to move.
    bool goBack();
    bool goForward();
    void reload();
    // Stops loading and makes the view inert: later loads do nothing.
    void close();

    // Gives the view the keyboard focus inside its window.
    void makeFirstResponder();

    // How many of the widget's pixels one CSS pixel covers (the page's zoom; 1 at first).
    void setPageScale(double widgetPixelsPerCssPixel);

    // The widget that shows the page (owned by the view).
    _GtkWidget* widget() const;

    // Mouse events over the view. The page gets them too; these only observe.
    virtual void mouseMoved(const MouseEvent&) {}
    virtual void mouseEntered(const MouseEvent&) {}
    virtual void mouseExited(const MouseEvent&) {}
    virtual void mouseUp(const MouseEvent&) {}

    struct Impl;

protected:
    virtual ~WebView();

private:
    friend class WebFrame;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::web
