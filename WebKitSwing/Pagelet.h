#pragma once
// The browser view: a web view that the component bridge shows in the Java Pagelet's
// Canvas. It asks the Java object about every navigation and new window, and tells it of
// loads, failures and progress.
#include <jni.h>

#include <ctime>
#include <memory>
#include <string>

#include "GlobalRef.h"
#include "ui/Component.h"
#include "ui/MainThread.h"
#include "web/WebView.h"

class Pagelet final : public platform::ui::AWTCocoaComponent,
                      public platform::web::WebView,
                      private platform::web::FrameLoadDelegate,
                      private platform::web::PolicyDelegate,
                      private platform::web::UIDelegate {
public:
    // Main thread. Takes over the global reference. Destroyed on the main thread with its
    // last share (WebView.h).
    static std::shared_ptr<Pagelet> initForJNI(GlobalRef globalRef);

    // Hands the Java side its share: the counterpart handle, the view's address as the
    // component bridge sees it (its first base), live until Handles<Pagelet>::release.
    static jlong adopt(std::shared_ptr<Pagelet> view);

    void awtMessage(int message, jobject content, JNIEnv* env) override;
    _GtkWidget* componentWidget() override { return widget(); }
    // The page's CSS pixels are the host's user-space pixels, whatever GTK's scale.
    void componentScale(double hostPixelInGtkPixels) override {
        setPageScale(hostPixelInGtkPixels);
    }

    std::string description() const;

    // The Java side's numbers for its bridge messages.
    enum Message {
        MSG_NAVIGATE = 0,
        MSG_STOP_LOADING = 1,
        MSG_GO_BACK = 2,
        MSG_GO_FORWARD = 3,
        MSG_RELOAD = 4,
        MSG_CLOSE_VIEW = 5,
        MSG_ENABLE_CONTEXT_MENU = 6,
        MSG_DISABLE_CONTEXT_MENU = 7,
        MSG_REQUEST_FOCUS = 8,
    };

private:
    friend struct platform::ui::MainThreadDeleter;
    explicit Pagelet(GlobalRef globalRef);
    ~Pagelet() override;  // dealloc

    void navigate(JNIEnv* env, jobject message);
    void updateProgress(const std::string& name, const void* sender);
    void sendNavigationMessage(jint id, const std::optional<platform::String>& text);
    void sendMainFrameURL(jint id);

    // Frame loads
    void didFailProvisionalLoad(WebView& view, const platform::web::WebError& error,
                                platform::web::WebFrame& frame) override;
    void didFailLoad(WebView& view, const platform::web::WebError& error,
                     platform::web::WebFrame& frame) override;
    void didFinishLoadForFrame(WebView& view, platform::web::WebFrame& frame) override;
    // Policy
    void decidePolicyForNavigationAction(WebView& view, const platform::web::URLRequest& request,
                                         platform::web::WebFrame& frame,
                                         platform::web::PolicyDecisionListener& listener) override;
    // UI
    WebView* createWebViewWithRequest(WebView& view,
                                      const platform::web::URLRequest& request) override;
    void runJavaScriptAlertPanel(WebView& view, const platform::String& message) override;
    bool runJavaScriptConfirmPanel(WebView& view, const platform::String& message) override;
    std::vector<platform::web::ContextMenuItem> contextMenuItemsForElement(
        WebView& view, const std::vector<platform::web::ContextMenuItem>& defaultItems) override;
    // Responder
    void mouseMoved(const platform::web::MouseEvent& event) override;
    void mouseEntered(const platform::web::MouseEvent& event) override;
    void mouseExited(const platform::web::MouseEvent& event) override;
    void mouseUp(const platform::web::MouseEvent& event) override;

    GlobalRef jref;
    std::time_t openWindowTime;
    bool enableContextMenu;
};
