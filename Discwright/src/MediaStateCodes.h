#pragma once
// The two codings of a device's media state. They differ on purpose: a loaded disc is 0
// in the first and 1 in the second.
#include <optional>

#include "foundation/Types.h"

// 0 present, 1 none, -1 any other state; 0 when the status holds no media state.
int mediaPresenceCode(const std::optional<platform::String>& state);
// 0 in transition or any other state, 1 present, 2 none; 0 when there is no media state.
int deviceStateCode(const std::optional<platform::String>& state);
