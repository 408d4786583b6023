#pragma once
// Conversions between the platform's UTF-16 strings and byte texts.
#include <string>
#include <string_view>

#include "foundation/Types.h"

namespace platform {

// UTF-8 for logs and files; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// The JVM's modified UTF-8 (U+0000 as C0 80, each surrogate on its own), so that
// NewStringUTF gets valid input for any platform string.
std::string toModifiedUtf8(std::u16string_view text);

// UTF-8 (standard or modified) to UTF-16; an invalid byte becomes U+FFFD.
String fromUtf8(std::string_view text);

// ASCII-only convenience for constant texts.
String fromAscii(std::string_view text);

}  // namespace platform
