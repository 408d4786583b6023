// Every navigation hop of every frame is put to the owner's policy delegate with its URL and
// the body it would send; nothing is sent before the answer. The backend tells a request's
// method and headers but not its body: a form's body is written from the entry list the
// form capture script reported, a redirect that keeps the method (307, 308) carries the
// body of the POST it redirects, and a reload or history move of a POST resends what that
// URL was last sent. A POST whose body cannot be known is not sent.
#include <optional>
#include <string>

#include "foundation/Text.h"
#include "log/SystemLog.h"
#include "web/Downloads.h"
#include "web/FormCapture.h"
#include "web/Navigation.h"
#include "web/PolicyListeners.h"
#include "web/WebViewImpl.h"

namespace platform::web {
namespace {

using Impl = WebView::Impl;

constexpr std::size_t kPostsKept = 16;

// Each webkit_uri_request_get_uri call rebuilds the text and frees the one it returned
// before, so the text is copied once and only the copy is used.
std::optional<std::string> uriOf(WebKitURIRequest* request) {
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri) return std::nullopt;
    return std::string(uri);
}

std::string headerOf(WebKitURIRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

// Passes the answer on and remembers it.
class RecordedAnswer final : public PolicyDecisionListener {
public:
    explicit RecordedAnswer(PolicyDecisionListener& inner) : inner_(inner) {}
    void use() override {
        used = true;
        inner_.use();
    }
    void ignore() override { inner_.ignore(); }
    bool used = false;

private:
    PolicyDecisionListener& inner_;
};

void askPolicy(Impl& impl, const URLRequest& request, PolicyDecisionListener& listener) {
    if (impl.closed) return listener.ignore();
    if (!impl.policyDelegate) return listener.use();
    impl.policyDelegate->decidePolicyForNavigationAction(impl.owner, request, impl.frame, listener);
}

// The body a form's POST to this request's URL sends, in the request's own Content-Type
// (with its multipart boundary).
std::optional<Data> formBodyFor(WebKitURIRequest* request, const std::string& uri) {
    std::optional<SubmittedForm> form = takeSubmittedForm(uri);
    if (!form) return std::nullopt;
    std::optional<FormEnctype> enctype =
        FormEnctype::fromContentType(headerOf(request, "Content-Type"));
    if (!enctype) return std::nullopt;
    return encodeForm(form->entries, *enctype, form->encoding);
}

std::optional<Data> bodyOfPost(Impl& impl, WebKitNavigationAction* action,
                               WebKitURIRequest* request, const std::string& uri) {
    if (webkit_navigation_action_is_redirect(action)) return impl.bodyOfRedirectedPost();
    if (std::optional<Data> body = formBodyFor(request, uri)) return body;
    switch (webkit_navigation_action_get_navigation_type(action)) {
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return impl.lastBodyPostedTo(uri);
        default:
            return std::nullopt;
    }
}

void decideNavigation(Impl& impl, WebKitNavigationPolicyDecision* decision) {
    DecisionListener listener(WEBKIT_POLICY_DECISION(decision));
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action);
    const std::optional<std::string> uri = uriOf(uriRequest);
    if (impl.blankPageForPost && uri == "about:blank") return listener.use();
    URLRequest request;
    if (uri) request.url = fromUtf8(*uri);
    if (const char* method = webkit_uri_request_get_http_method(uriRequest)) {
        request.method = method;
    }
    if (request.method != "POST" || !uri) return askPolicy(impl, request, listener);
    request.body = bodyOfPost(impl, action, uriRequest, *uri);
    if (!request.body) {
        NSLog("A POST whose body is not known is not sent: %s", *uri);
        return listener.ignore();
    }
    RecordedAnswer answer(listener);
    askPolicy(impl, request, answer);
    bool redirect = webkit_navigation_action_is_redirect(action);
    if (answer.used) {
        impl.postApproved(*uri, *request.body, redirect);
    } else if (redirect) {
        impl.postEnded(*request.body);
    }
}

void decideResponse(Impl& impl, WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    std::string uri =
        webkit_uri_response_get_uri(response) ? webkit_uri_response_get_uri(response) : "";
    impl.responseArrived(uri);
    if (!isRefusedDownload(decision)) {
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return;
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    // The main frame's ignored response fails its load; a frame's says nothing itself.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
        impl.reportRefusedDownload(uri);
    }
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, Impl* impl) {
    CallbackScope scope(*impl);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            decideNavigation(*impl, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            break;
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            // The new window asks about its own page when it loads it.
            webkit_policy_decision_use(decision);
            break;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            decideResponse(*impl, WEBKIT_RESPONSE_POLICY_DECISION(decision));
            break;
        default:
            webkit_policy_decision_ignore(decision);
            break;
    }
    return TRUE;
}

}  // namespace

void connectNavigationPolicy(Impl& impl) {
    impl.handlers.push_back(
        g_signal_connect(impl.view, "decide-policy", G_CALLBACK(onDecidePolicy), &impl));
}

std::optional<Data> WebView::Impl::bodyOfRedirectedPost() const {
    // The backend does not say which load a hop belongs to: with two POSTs of different
    // bodies on their way, the hop's is not known.
    if (postsInFlight.empty()) return std::nullopt;
    for (const Post& post : postsInFlight) {
        if (post.body != postsInFlight.front().body) return std::nullopt;
    }
    return postsInFlight.front().body;
}

std::optional<Data> WebView::Impl::lastBodyPostedTo(const std::string& uri) const {
    const std::string target = withoutFragment(uri);
    for (auto it = postedBodies.rbegin(); it != postedBodies.rend(); ++it) {
        if (it->url == target) return it->body;
    }
    return std::nullopt;
}

void WebView::Impl::postApproved(const std::string& uri, const Data& body, bool redirect) {
    Post post{withoutFragment(uri), body};
    if (redirect && !postsInFlight.empty()) {
        // The hop of a load already on its way (all of them carry this body): it moves on.
        postsInFlight.back().url = post.url;
    } else {
        postsInFlight.push_back(post);
        if (postsInFlight.size() > kPostsKept) postsInFlight.erase(postsInFlight.begin());
    }
    std::erase_if(postedBodies, [&](const Post& p) { return p.url == post.url; });
    postedBodies.push_back(std::move(post));
    if (postedBodies.size() > kPostsKept) postedBodies.pop_front();
}

void WebView::Impl::postEnded(const Data& body) {
    std::erase_if(postsInFlight, [&](const Post& p) { return p.body == body; });
}

void WebView::Impl::responseArrived(const std::string& uri) {
    const std::string target = withoutFragment(uri);
    std::erase_if(postsInFlight, [&](const Post& p) { return p.url == target; });
}

}  // namespace platform::web
