#pragma once
// The platform's value types: a string is UTF-16 code units kept exactly (U+0000 and
// unpaired surrogates included), data is a byte buffer, a string list is a vector.
// A value that may be missing is an std::optional of one of these.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using String = std::u16string;
using Data = std::vector<std::uint8_t>;
using StringArray = std::vector<String>;

}  // namespace platform
