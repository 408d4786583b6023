#pragma once
// A burner's name: the vendor name, one space, the product name. Missing without a vendor;
// a missing product counts as empty.
#include <optional>

#include "disc/Dictionary.h"

std::optional<platform::String> deviceName(const platform::Dictionary& info);
