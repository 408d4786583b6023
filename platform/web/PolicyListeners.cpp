#include "web/PolicyListeners.h"

#include <utility>

namespace platform::web {

DecisionListener::DecisionListener(WebKitPolicyDecision* decision)
    : decision_(WEBKIT_POLICY_DECISION(g_object_ref(decision))) {}

DecisionListener::~DecisionListener() {
    if (decision_) use();
}

void DecisionListener::use() {
    if (!decision_) return;
    webkit_policy_decision_use(decision_);
    g_object_unref(std::exchange(decision_, nullptr));
}

void DecisionListener::ignore() {
    if (!decision_) return;
    webkit_policy_decision_ignore(decision_);
    g_object_unref(std::exchange(decision_, nullptr));
}

FormSubmissionListener::FormSubmissionListener(WebKitWebView* view,
                                               WebKitFormSubmissionRequest* request)
    : view_(view), request_(WEBKIT_FORM_SUBMISSION_REQUEST(g_object_ref(request))) {}

FormSubmissionListener::~FormSubmissionListener() {
    if (request_) use();
}

void FormSubmissionListener::use() {
    if (!request_) return;
    webkit_form_submission_request_submit(request_);
    g_object_unref(std::exchange(request_, nullptr));
}

void FormSubmissionListener::ignore() {
    if (!request_) return;
    webkit_web_view_stop_loading(view_);
    g_object_unref(std::exchange(request_, nullptr));
}

}  // namespace platform::web
