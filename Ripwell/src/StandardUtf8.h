#pragma once
// The JVM hands out modified UTF-8 (a character beyond U+FFFF as two 3-byte halves);
// file systems and tag readers expect standard UTF-8.
#include <string>

#include "foundation/Text.h"

namespace ripwell {

inline std::string StandardUtf8(const char* modifiedUtf8) {
    return platform::toUtf8(platform::fromUtf8(modifiedUtf8));
}

}  // namespace ripwell
