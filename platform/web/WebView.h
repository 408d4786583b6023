#pragma once
// The web view: one page with its main frame, history, progress and the three delegates
// that the view's owner answers (frame loads, navigation policy, UI). Every operation and
// every delegate call runs on the main thread; create and destroy a view there too.
// Progress is posted at the default notification centre with the view as sender.
//
// Its lifetime is the boundary kit's (Handles.h): shared_ptrs whose deleter is
// ui::MainThreadDeleter, so the last share may go on any thread and the view is destroyed
// on the main thread, behind the work that let it go. Each of the view's signal handlers
// holds a share while it runs, so a release from inside one (a delegate call, an alert's
// modal loop) never destroys the view inside the backend's call.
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

class WebView : public std::enable_shared_from_this<WebView> {
public:
    // Main thread only. Needs the main thread to be running. Made owned by a shared_ptr
    // with ui::MainThreadDeleter.
    WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Any thread, by a holder of a share: the owner lets the view go. From here on it is
    // quiet: it calls no delegate, loads nothing, and an alert it shows ends; it goes with
    // its last share. Waits for the main thread unless it runs there.
    void release();
    // Main thread: released.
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
