// The backend's signals, turned into the delegate calls of the view.
#include <optional>
#include <string>

#include "foundation/Text.h"
#include "ui/NotificationCenter.h"
#include "web/FormEncoding.h"
#include "web/PolicyListeners.h"
#include "web/WebViewImpl.h"

namespace platform::web {
namespace {

using Impl = WebView::Impl;

// Each webkit_uri_request_get_uri call rebuilds the text and frees the one it returned
// before, so the text is copied once and only the copy is used.
std::optional<std::string> uriOf(WebKitURIRequest* request) {
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri) return std::nullopt;
    return std::string(uri);
}

URLRequest requestOf(WebKitURIRequest* request, const std::optional<std::string>& uri) {
    URLRequest result;
    if (uri) result.url = fromUtf8(*uri);
    if (const char* method = webkit_uri_request_get_http_method(request)) result.method = method;
    return result;
}

bool isBlankPage(const std::optional<std::string>& uri) {
    return uri == "about:blank";
}

// Passes the answer on and remembers it.
class RecordedAnswer final : public PolicyDecisionListener {
public:
    explicit RecordedAnswer(PolicyDecisionListener& inner) : inner_(inner) {}
    void use() override { inner_.use(); }
    void ignore() override {
        ignored = true;
        inner_.ignore();
    }
    bool ignored = false;

private:
    PolicyDecisionListener& inner_;
};

void askPolicy(Impl& impl, const URLRequest& request, PolicyDecisionListener& listener) {
    if (impl.closed) return listener.ignore();
    if (!impl.policyDelegate) return listener.use();
    impl.policyDelegate->decidePolicyForNavigationAction(impl.owner, request, impl.frame, listener);
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, Impl* impl) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    CallbackScope scope(*impl);
    DecisionListener listener(decision);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The new window asks for its own page when it loads it.
        listener.use();
        return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action);
    const std::optional<std::string> uri = uriOf(uriRequest);
    if (impl->blankPageForPost && isBlankPage(uri)) {
        listener.use();
        return TRUE;
    }
    URLRequest request = requestOf(uriRequest, uri);
    if (request.method == "POST") {
        if (impl->ownPost && uri && impl->ownPost->url == *uri && !impl->ownPost->approved) {
            request.body = impl->ownPost->body;
            RecordedAnswer answer(listener);
            askPolicy(*impl, request, answer);
            if (answer.ignored) {
                impl->ownPost.reset();
            } else {
                impl->ownPost->approved = true;
            }
            return TRUE;
        }
        if (webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED) {
            // Asked once the form's fields are known (submit-form); nothing is sent before.
            impl->formAwaitingFields = uri.value_or("");
            listener.use();
            return TRUE;
        }
    }
    askPolicy(*impl, request, listener);
    return TRUE;
}

FormFields textFieldsOf(WebKitFormSubmissionRequest* request) {
    GPtrArray* names = nullptr;
    GPtrArray* values = nullptr;
    FormFields fields;
    if (!webkit_form_submission_request_list_text_fields(request, &names, &values)) return fields;
    for (guint i = 0; i < names->len; ++i) {
        fields.emplace_back(static_cast<const char*>(g_ptr_array_index(names, i)),
                            static_cast<const char*>(g_ptr_array_index(values, i)));
    }
    return fields;
}

gboolean onSubmitForm(WebKitWebView* view, WebKitFormSubmissionRequest* submission, Impl* impl) {
    CallbackScope scope(*impl);
    FormSubmissionListener listener(view, submission);
    if (impl->ownPost && impl->ownPost->approved) {
        impl->ownPost.reset();
        listener.use();
        return TRUE;
    }
    if (!impl->formAwaitingFields) {
        listener.use();  // a GET form: its URL carried the fields and was asked about
        return TRUE;
    }
    URLRequest request;
    request.url = fromUtf8(*impl->formAwaitingFields);
    request.method = "POST";
    request.body = encodeFormBody(textFieldsOf(submission));
    impl->formAwaitingFields.reset();
    askPolicy(*impl, request, listener);
    return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, Impl* impl) {
    if (impl->blankPageForPost) {
        if (event == WEBKIT_LOAD_FINISHED) {
            impl->blankPageForPost = false;
            if (impl->ownPost) impl->submitOwnPost();
        }
        return;
    }
    if (impl->closed) return;
    CallbackScope scope(*impl);
    if (event == WEBKIT_LOAD_STARTED) impl->loadFailed = false;
    if (event != WEBKIT_LOAD_FINISHED) return;
    if (impl->progressActive) {
        impl->progressActive = false;
        impl->postProgress(WebViewProgressFinishedNotification);
    }
    if (!impl->loadFailed && impl->frameLoadDelegate) {
        impl->frameLoadDelegate->didFinishLoadForFrame(impl->owner, impl->frame);
    }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* failingUri, GError* error,
                      Impl* impl) {
    if (impl->blankPageForPost || impl->closed) return TRUE;
    CallbackScope scope(*impl);
    impl->loadFailed = true;
    if (!impl->frameLoadDelegate) return TRUE;
    WebError failure{fromUtf8(error->message), g_quark_to_string(error->domain), error->code,
                     fromUtf8(failingUri ? failingUri : "")};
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

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, Impl* impl) {
    if (impl->closed || !impl->uiDelegate) return nullptr;
    CallbackScope scope(*impl);
    WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action);
    URLRequest request = requestOf(uriRequest, uriOf(uriRequest));
    // The delegate loads the request into the view it answers; handing that view to the
    // backend as well would load the page a second time.
    impl->uiDelegate->createWebViewWithRequest(impl->owner, request);
    return nullptr;
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, Impl* impl) {
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    if (impl->closed || !impl->uiDelegate) return TRUE;
    CallbackScope scope(*impl);
    String message = fromUtf8(webkit_script_dialog_get_message(dialog));
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        impl->uiDelegate->runJavaScriptAlertPanel(impl->owner, message);
    } else {
        bool confirmed = impl->uiDelegate->runJavaScriptConfirmPanel(impl->owner, message);
        webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    }
    return TRUE;
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       Impl* impl) {
    if (!impl->uiDelegate) return FALSE;
    CallbackScope scope(*impl);
    std::vector<ContextMenuItem> items;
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
        if (item.index >= 0 && item.index < index)
            keep[static_cast<std::size_t>(item.index)] = true;
    }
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
    CallbackScope scope(*impl);
    impl->owner.mouseMoved(
        mouseEventOf("mouseMoved", event->x, event->y, event->state, event->time));
    return FALSE;
}

gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, Impl* impl) {
    CallbackScope scope(*impl);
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
    CallbackScope scope(*impl);
    impl->owner.mouseUp(mouseEventOf("mouseUp", event->x, event->y, event->state, event->time));
    return FALSE;
}

template <typename Handler>
gulong connect(WebKitWebView* view, const char* signal, Handler handler, Impl* impl) {
    return g_signal_connect(view, signal, G_CALLBACK(handler), impl);
}

}  // namespace

void WebView::Impl::connectSignals() {
    handlers = {
        connect(view, "decide-policy", onDecidePolicy, this),
        connect(view, "submit-form", onSubmitForm, this),
        connect(view, "load-changed", onLoadChanged, this),
        connect(view, "load-failed", onLoadFailed, this),
        connect(view, "notify::estimated-load-progress", onProgress, this),
        connect(view, "create", onCreate, this),
        connect(view, "script-dialog", onScriptDialog, this),
        connect(view, "context-menu", onContextMenu, this),
        connect(view, "motion-notify-event", onMotion, this),
        connect(view, "enter-notify-event", onCrossing, this),
        connect(view, "leave-notify-event", onCrossing, this),
        connect(view, "button-release-event", onButtonRelease, this),
    };
}

}  // namespace platform::web
