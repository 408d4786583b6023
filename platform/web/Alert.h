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

}  // namespace platform::web
