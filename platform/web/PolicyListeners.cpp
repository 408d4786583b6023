/*
 * Holds a reference on the decision until the first answer, which passes it on, drops the
 * reference and nulls the pointer, so a later answer or the destructor finds nothing to do.
 */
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

}  // namespace platform::web
