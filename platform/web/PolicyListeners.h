#pragma once
// The two ways a navigation is answered: a backend policy decision, and a form
// submission that waits for its fields (the backend asks about a form's POST before it
// tells the fields). Each answers once; unanswered, the navigation goes ahead.
#include <webkit2/webkit2.h>

#include "web/WebDelegates.h"

namespace platform::web {

class DecisionListener final : public PolicyDecisionListener {
public:
    explicit DecisionListener(WebKitPolicyDecision* decision);
    ~DecisionListener() override;
    DecisionListener(const DecisionListener&) = delete;
    DecisionListener& operator=(const DecisionListener&) = delete;
    void use() override;
    void ignore() override;

private:
    WebKitPolicyDecision* decision_;
};

class FormSubmissionListener final : public PolicyDecisionListener {
public:
    FormSubmissionListener(WebKitWebView* view, WebKitFormSubmissionRequest* request);
    ~FormSubmissionListener() override;
    FormSubmissionListener(const FormSubmissionListener&) = delete;
    FormSubmissionListener& operator=(const FormSubmissionListener&) = delete;
    void use() override;
    // The form is never sent: the load it started is stopped before any request.
    void ignore() override;

private:
    WebKitWebView* view_;
    WebKitFormSubmissionRequest* request_;
};

}  // namespace platform::web
