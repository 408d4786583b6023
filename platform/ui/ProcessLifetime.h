#pragma once
// The desktop's process-lifetime objects (their state outlasts exit's static destructors).
#include "foundation/ProcessLifetime.h"

namespace platform::ui {
using platform::ProcessLifetime;
}  // namespace platform::ui
