#pragma once
// A URL made from a text, or none when the text is not a well-formed absolute URL
// (scheme, then only characters a URL may carry; percent escapes with two hex digits).
#include <optional>
#include <string>

#include "foundation/Types.h"

namespace platform {

class URL {
public:
    static std::optional<URL> URLWithString(const String& text);

    const std::string& absoluteString() const { return text_; }
    std::string scheme() const;  // lower case
    std::string description() const { return text_; }

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace platform
