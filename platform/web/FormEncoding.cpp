#include "web/FormEncoding.h"

#include <cctype>

namespace platform::web {
namespace {

void appendEncoded(Data& out, const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(static_cast<std::uint8_t>(hex[c >> 4]));
            out.push_back(static_cast<std::uint8_t>(hex[c & 15]));
        }
    }
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodePart(Data::const_iterator begin, Data::const_iterator end) {
    std::string out;
    for (auto it = begin; it != end; ++it) {
        if (*it == '+') {
            out.push_back(' ');
        } else if (*it == '%' && end - it >= 3 && hexValue(it[1]) >= 0 && hexValue(it[2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(it[1]) * 16 + hexValue(it[2])));
            it += 2;
        } else {
            out.push_back(static_cast<char>(*it));
        }
    }
    return out;
}

}  // namespace

Data encodeFormBody(const FormFields& fields) {
    Data out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out.push_back('&');
        appendEncoded(out, name);
        out.push_back('=');
        appendEncoded(out, value);
    }
    return out;
}

FormFields decodeFormBody(const Data& body) {
    FormFields fields;
    auto start = body.begin();
    while (start != body.end()) {
        auto stop = start;
        while (stop != body.end() && *stop != '&') ++stop;
        if (stop != start) {
            auto equals = start;
            while (equals != stop && *equals != '=') ++equals;
            std::string name = decodePart(start, equals);
            std::string value = equals == stop ? "" : decodePart(equals + 1, stop);
            fields.emplace_back(std::move(name), std::move(value));
        }
        if (stop == body.end()) break;
        start = stop + 1;
    }
    return fields;
}

}  // namespace platform::web
