#pragma once
// A modal alert on the main thread: an optional message text (the title line), an
// informative text, the default button and an optional alternate button. Texts are shown
// as they are. 1 when the default button was chosen, 0 for the alternate one (closing
// the alert any other way counts as the alternate).
#include <optional>

#include "foundation/Types.h"

namespace platform::web {

int runModalAlert(const String& messageText, const String& informativeText,
                  const std::optional<String>& alternateButton);

// While one lives, the alerts opened on the main thread belong to `owner`.
class AlertOwnerScope {
public:
    explicit AlertOwnerScope(const void* owner);
    ~AlertOwnerScope();
    AlertOwnerScope(const AlertOwnerScope&) = delete;
    AlertOwnerScope& operator=(const AlertOwnerScope&) = delete;

private:
    const void* previous_;
};

// Ends the running alerts of `owner` as if the alternate button was chosen; each one's
// runModalAlert returns once the main loop gets back to it.
void dismissAlertsOf(const void* owner);

}  // namespace platform::web
