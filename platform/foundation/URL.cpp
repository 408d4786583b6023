/*
 * Checks a text as an absolute URL and keeps it as ASCII. URLWithString() first tests the scheme
 * up to the first colon, then walks the whole text; the constructor is private, so no text becomes
 * a URL without these checks. scheme() relies on them and looks for the colon without testing that
 * there is one.
 */
#include "foundation/URL.h"

#include <cctype>
#include <string_view>

namespace platform {

namespace {

bool isSchemeChar(char16_t c, bool first) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHex(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved and reserved characters of a URL; everything else must be escaped.
bool isUrlChar(char16_t c) {
    if (c > 0x7e || c <= 0x20) return false;
    static constexpr std::u16string_view allowed = u"-._~:/?#[]@!$&'()*+,;=";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           allowed.find(c) != std::u16string_view::npos;
}

}  // namespace

std::optional<URL> URL::URLWithString(const String& text) {
    std::size_t colon = text.find(u':');
    if (colon == String::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeChar(text[i], i == 0)) return std::nullopt;
    }
    std::string ascii;
    ascii.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'%') {
            // Both digits must lie inside the text, so "%4" at the end is refused; the loop then
            // passes the digits as ordinary characters.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return std::nullopt;
            }
        } else if (!isUrlChar(c)) {
            return std::nullopt;
        }
        // Loses nothing: what reaches this line is at most 0x7E.
        ascii.push_back(static_cast<char>(c));
    }
    return URL(std::move(ascii));
}

std::string URL::scheme() const {
    std::string s = text_.substr(0, text_.find(':'));
    // tolower() needs a value in the range of unsigned char, hence the inner cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace platform
