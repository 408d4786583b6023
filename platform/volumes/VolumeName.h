#pragma once
// A volume's name: from UTF-8, at most 255 UTF-16 code units, a fallback when empty.
#include <string_view>

#include "foundation/Types.h"

namespace platform::volumes {

inline constexpr std::u16string_view kAudioCDName = u"Audio CD";

// Longer names are cut before the unit that would pass the limit, never inside a
// surrogate pair.
String volumeName(std::string_view utf8, std::u16string_view fallback = kAudioCDName);

}  // namespace platform::volumes
