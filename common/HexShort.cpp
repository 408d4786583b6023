#include <cstdio>

#include "JNIHelpers.h"
#include "foundation/Text.h"

platform::String intAsHexShort(int value) {
    // Adding 65536 always gives five digits, the first a 1, which is dropped.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", (static_cast<unsigned>(value) & 0xFFFFu) + 65536u);
    return platform::fromAscii(digits + 1);
}
