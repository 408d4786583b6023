// The backend's signals, turned into the delegate calls of the view.
#include <optional>
#include <string>

#include "foundation/Text.h"
#include "log/SystemLog.h"
#include "web/Alert.h"
#include "web/Navigation.h"
#include "web/WebViewImpl.h"

namespace platform::web {
namespace {

using Impl = WebView::Impl;

// Carries WebKitGTK signals for one view to its owner's delegates and mouse methods.
// connectSignals attaches the handlers with the view's Impl as their last argument, and the state
// they share lives there: a failed load, for example, sets loadFailed, which the finishing event
// reads later. Handlers that call a delegate or a mouse method open a CallbackScope first, because
// the owner may release the view from inside that call. Where a signal has a return value, it
// tells WebKit whether to go on with its own handling.
URLRequest requestOf(WebKitURIRequest* request) {
    URLRequest result;
    if (const char* uri = webkit_uri_request_get_uri(request)) result.url = fromUtf8(uri);
    if (const char* method = webkit_uri_request_get_http_method(request)) result.method = method;
    return result;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, Impl* impl) {
    // While the blank page loads, its events are kept from the delegates. The flag is cleared
    // before submitOwnPost, so the events of the POST itself take the normal path below.
    if (impl->blankPageForPost) {
        if (event == WEBKIT_LOAD_FINISHED) {
            impl->blankPageForPost = false;
            if (impl->ownPost) impl->submitOwnPost();
        }
        return;
    }
    if (impl->closed) return;
    CallbackScope scope(*impl);
    if (event == WEBKIT_LOAD_STARTED) impl->loadStarted();
    if (event != WEBKIT_LOAD_FINISHED) return;
    // WebKit sends the finished event after a failure too. The flag is copied before loadEnded
    // updates the load state, so a failed load is not also reported as finished.
    bool failed = impl->loadFailed;
    impl->loadEnded();
    if (!failed && impl->frameLoadDelegate) {
        impl->frameLoadDelegate->didFinishLoadForFrame(impl->owner, impl->frame);
    }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* failingUri, GError* error,
                      Impl* impl) {
    // A failing blank page is not reported; its finished event still follows in onLoadChanged and
    // submits the waiting POST.
    if (impl->blankPageForPost || impl->closed) return TRUE;
    CallbackScope scope(*impl);
    impl->loadFailed = true;
    if (!impl->frameLoadDelegate) return TRUE;
    WebError failure{fromUtf8(error->message), g_quark_to_string(error->domain), error->code,
                     fromUtf8(failingUri ? failingUri : "")};
    // A failure at the started stage came before any content was committed, so it counts as
    // provisional; at later stages it is a failure of the load proper.
    if (event == WEBKIT_LOAD_STARTED) {
        impl->frameLoadDelegate->didFailProvisionalLoad(impl->owner, failure, impl->frame);
    } else {
        impl->frameLoadDelegate->didFailLoad(impl->owner, failure, impl->frame);
    }
    return TRUE;  // no error page: the view shows what it showed
}

void onProgress(WebKitWebView*, GParamSpec*, Impl* impl) {
    if (impl->blankPageForPost || impl->closed) return;
    CallbackScope scope(*impl);
    impl->updateProgress();
}

// Has no check for a closed view or the blank page, so the stored URL follows the backend in those
// states too.
void onURI(WebKitWebView* view, GParamSpec*, Impl* impl) {
    impl->setURL(webkit_web_view_get_uri(view));
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, Impl* impl) {
    if (impl->closed) return;
    CallbackScope scope(*impl);
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                          ? "it passed its memory limit"
                      : reason == WEBKIT_WEB_PROCESS_CRASHED ? "it crashed"
                                                             : "it was ended";
    // May be empty when the view has no page; the log then says so, and the failure is reported
    // with an empty URL.
    std::optional<String> url = impl->owner.mainFrameURL();
    NSLog("The page's web process ended (%s): %s", why, url ? toUtf8(*url) : "(no page)");
    impl->reportFailedLoad(std::string("The page's web process ended: ") + why,
                           url ? toUtf8(*url) : "");
}

GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, Impl* impl) {
    if (impl->closed || !impl->uiDelegate) return nullptr;
    CallbackScope scope(*impl);
    URLRequest request = requestOf(webkit_navigation_action_get_request(action));
    // Marks the time in which the delegate may make views for this page; it must be cleared again
    // as soon as the delegate returns, so that views made later are not taken for the page's
    // window.
    Impl::opener = view;
    WebView* made = impl->uiDelegate->createWebViewWithRequest(impl->owner, request);
    Impl::opener = nullptr;
    // True only if the returned view was made during this call: erase finds it in openedViews and
    // removes it, leaving just the views made but not returned.
    bool madeNow = made && std::erase(Impl::openedViews, &Impl::of(*made)) > 0;
    // Views made meanwhile but not returned get no request from the backend, so their mark is
    // dropped and their owner's loads are carried out as usual. The exchange also empties the list
    // for the next create signal.
    for (Impl* other : std::exchange(Impl::openedViews, {})) other->openedByPage = false;
    if (!madeNow) return nullptr;  // none, or a view made before, which loaded the request
    Impl& opened = Impl::of(*made);
    opened.openedByPage = false;
    // The page's own window: the backend loads the request (its body too) into it.
    return opened.released ? nullptr : GTK_WIDGET(opened.view);
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, Impl* impl) {
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    // Other dialog kinds, such as prompts, return FALSE and are left to WebKit's default handling.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    if (impl->closed || !impl->uiDelegate) return TRUE;
    CallbackScope scope(*impl);
    // Declared after scope, so it is destroyed first, while the view is still certain to exist.
    AlertOwnerScope alerts(impl);  // a release of the view ends the alert
    String message = fromUtf8(webkit_script_dialog_get_message(dialog));
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        impl->uiDelegate->runJavaScriptAlertPanel(impl->owner, message);
    } else {
        bool confirmed = impl->uiDelegate->runJavaScriptConfirmPanel(impl->owner, message);
        webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    }
    return TRUE;
}

// A page may not pick the user's files (the host has no file dialog) nor print.
gboolean onFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, Impl*) {
    NSLog("Refused a page's file chooser");
    webkit_file_chooser_request_cancel(request);
    return TRUE;
}

gboolean onPrint(WebKitWebView*, WebKitPrintOperation*, Impl*) {
    NSLog("Refused a page's print request");
    return TRUE;
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       Impl* impl) {
    if (!impl->uiDelegate) return FALSE;
    CallbackScope scope(*impl);
    std::vector<ContextMenuItem> items;
    // Counts the items while numbering them, so after the loop it equals items.size(). The numbers
    // are menu positions, by which the delegate's answer is matched.
    int index = 0;
    for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next, ++index) {
        auto* item = static_cast<WebKitContextMenuItem*>(it->data);
        items.push_back({index, static_cast<int>(webkit_context_menu_item_get_stock_action(item))});
    }
    std::vector<ContextMenuItem> kept =
        impl->uiDelegate->contextMenuItemsForElement(impl->owner, items);
    if (kept.empty()) return TRUE;  // no menu at all
    std::vector<bool> keep(items.size(), false);
    for (const ContextMenuItem& item : kept) {
        // Indexes come back from the delegate, so those outside the menu are ignored; an index
        // given twice just sets the same flag again.
        if (item.index >= 0 && item.index < index)
            keep[static_cast<std::size_t>(item.index)] = true;
    }
    // Goes from the end so that a removal does not shift positions still to be visited. With four
    // items and 1 and 3 kept, it removes 2, then 0.
    for (int i = index - 1; i >= 0; --i) {
        if (!keep[static_cast<std::size_t>(i)]) {
            webkit_context_menu_remove(
                menu, webkit_context_menu_get_item_at_position(menu, static_cast<guint>(i)));
        }
    }
    return FALSE;
}

MouseEvent mouseEventOf(const char* type, double x, double y, guint state, guint32 time) {
    return MouseEvent{type, x, y, state, time};
}

gboolean onMotion(GtkWidget*, GdkEventMotion* event, Impl* impl) {
    // Tests released, not closed, so a view that is closed but still held goes on reporting the
    // mouse. Returning FALSE lets the event travel on to the page.
    if (impl->released) return FALSE;
    CallbackScope scope(*impl);
    impl->owner.mouseMoved(
        mouseEventOf("mouseMoved", event->x, event->y, event->state, event->time));
    return FALSE;
}

gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, Impl* impl) {
    if (impl->released) return FALSE;
    CallbackScope scope(*impl);
    // Serves both the enter and leave signals, which share one event struct; the event's type
    // tells them apart.
    bool entered = event->type == GDK_ENTER_NOTIFY;
    MouseEvent mouse = mouseEventOf(entered ? "mouseEntered" : "mouseExited", event->x, event->y,
                                    event->state, event->time);
    if (entered) {
        impl->owner.mouseEntered(mouse);
    } else {
        impl->owner.mouseExited(mouse);
    }
    return FALSE;
}

gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, Impl* impl) {
    if (impl->released) return FALSE;
    CallbackScope scope(*impl);
    impl->owner.mouseUp(mouseEventOf("mouseUp", event->x, event->y, event->state, event->time));
    return FALSE;
}

// G_CALLBACK casts the handler's type away, so the compiler cannot check it: each handler must
// match its signal's parameters and return type, with Impl* last.
template <typename Handler>
gulong connect(WebKitWebView* view, const char* signal, Handler handler, Impl* impl) {
    return g_signal_connect(view, signal, G_CALLBACK(handler), impl);
}

}  // namespace

// The handlers receive this as a raw pointer, so the Impl must outlive their connections; the ids
// are kept in handlers so that they can be disconnected.
void WebView::Impl::connectSignals() {
    handlers = {
        connect(view, "load-changed", onLoadChanged, this),
        connect(view, "load-failed", onLoadFailed, this),
        connect(view, "notify::estimated-load-progress", onProgress, this),
        connect(view, "notify::uri", onURI, this),
        connect(view, "web-process-terminated", onWebProcessTerminated, this),
        connect(view, "create", onCreate, this),
        connect(view, "script-dialog", onScriptDialog, this),
        connect(view, "run-file-chooser", onFileChooser, this),
        connect(view, "print", onPrint, this),
        connect(view, "context-menu", onContextMenu, this),
        connect(view, "motion-notify-event", onMotion, this),
        connect(view, "enter-notify-event", onCrossing, this),
        connect(view, "leave-notify-event", onCrossing, this),
        connect(view, "button-release-event", onButtonRelease, this),
    };
    connectNavigationPolicy(*this);
}

}  // namespace platform::web
