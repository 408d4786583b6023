#pragma once
// A backend policy decision as the delegate's listener. It answers once; unanswered, the
// navigation goes ahead.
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

}  // namespace platform::web
