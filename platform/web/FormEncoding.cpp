#include "web/FormEncoding.h"

#include <glib.h>

#include <cctype>
#include <map>
#include <memory>

namespace platform::web {
namespace {

void append(Data& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// CR, LF and CR LF all become CR LF, as in every body a form writes.
std::string normaliseLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The iconv names of the WHATWG encodings whose names iconv spells otherwise.
std::string iconvName(const std::string& encoding) {
    static const std::map<std::string, std::string> differing = {
        {"windows-874", "CP874"},
        {"x-mac-cyrillic", "MAC-CYRILLIC"},
        {"iso-8859-8-i", "ISO-8859-8"},
    };
    auto it = differing.find(encoding);
    return it == differing.end() ? encoding : it->second;
}

struct IconvCloser {
    void operator()(GIConv cd) const { g_iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<GIConv>, IconvCloser>;

// Text in an encoding other than UTF-8: character by character, so that one the encoding
// lacks becomes "&#N;" (after the converter's shift state is reset).
class TextWriter {
public:
    static std::optional<TextWriter> forEncoding(const std::string& encoding) {
        if (encoding == "utf-8") return TextWriter(Converter());
        GIConv cd = g_iconv_open(iconvName(encoding).c_str(), "UTF-8");
        if (cd == reinterpret_cast<GIConv>(-1)) return std::nullopt;
        return TextWriter(Converter(cd));
    }

    std::string write(const std::string& utf8) {
        if (!converter_) return utf8;
        std::string out;
        for (const char* p = utf8.c_str(); *p;) {
            const char* next = g_utf8_next_char(p);
            if (!convert(p, static_cast<std::size_t>(next - p), out)) {
                resetShiftState(out);
                out += "&#" + std::to_string(g_utf8_get_char(p)) + ";";
            }
            p = next;
        }
        resetShiftState(out);
        return out;
    }

private:
    explicit TextWriter(Converter converter) : converter_(std::move(converter)) {}

    bool convert(const char* character, std::size_t length, std::string& out) {
        char buffer[16];
        gchar* in = const_cast<gchar*>(character);
        gsize inLeft = length;
        gchar* result = buffer;
        gsize outLeft = sizeof buffer;
        if (g_iconv(converter_.get(), &in, &inLeft, &result, &outLeft) == static_cast<gsize>(-1)) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(result - buffer));
        return true;
    }

    void resetShiftState(std::string& out) {
        char buffer[16];
        gchar* result = buffer;
        gsize outLeft = sizeof buffer;
        g_iconv(converter_.get(), nullptr, nullptr, &result, &outLeft);
        out.append(buffer, static_cast<std::size_t>(result - buffer));
    }

    Converter converter_;
};

void appendUrlEncoded(Data& out, const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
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

// A multipart header's quoted name: quotes and line breaks escaped.
void appendQuoted(Data& out, const std::string& bytes) {
    for (char c : bytes) {
        if (c == '"') {
            append(out, "%22");
        } else if (c == '\r') {
            append(out, "%0D");
        } else if (c == '\n') {
            append(out, "%0A");
        } else {
            out.push_back(static_cast<std::uint8_t>(c));
        }
    }
}

Data urlEncoded(const std::vector<FormEntry>& entries, TextWriter& writer) {
    Data out;
    for (const FormEntry& entry : entries) {
        if (!out.empty()) out.push_back('&');
        appendUrlEncoded(out, writer.write(normaliseLineBreaks(entry.name)));
        out.push_back('=');
        appendUrlEncoded(out, writer.write(normaliseLineBreaks(entry.value)));
    }
    return out;
}

Data textPlain(const std::vector<FormEntry>& entries, TextWriter& writer) {
    Data out;
    for (const FormEntry& entry : entries) {
        append(out, writer.write(normaliseLineBreaks(entry.name)));
        out.push_back('=');
        append(out, writer.write(normaliseLineBreaks(entry.value)));
        append(out, "\r\n");
    }
    return out;
}

Data multipart(const std::vector<FormEntry>& entries, const std::string& boundary,
               TextWriter& writer) {
    Data out;
    for (const FormEntry& entry : entries) {
        append(out, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"");
        appendQuoted(out, writer.write(normaliseLineBreaks(entry.name)));
        out.push_back('"');
        if (entry.isFile) {
            append(out, "; filename=\"");
            appendQuoted(out, writer.write(entry.value));
            append(out, "\"\r\nContent-Type: " +
                            (entry.fileType.empty() ? "application/octet-stream" : entry.fileType));
        }
        append(out, "\r\n\r\n");
        if (!entry.isFile) append(out, writer.write(normaliseLineBreaks(entry.value)));
        append(out, "\r\n");
    }
    append(out, "--" + boundary + "--\r\n");
    return out;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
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

std::optional<FormEnctype> FormEnctype::fromContentType(const std::string& contentType) {
    std::size_t semicolon = contentType.find(';');
    std::string type = lowerCase(trimmed(contentType.substr(0, semicolon)));
    if (type == "application/x-www-form-urlencoded") return FormEnctype{UrlEncoded, {}};
    if (type == "text/plain") return FormEnctype{TextPlain, {}};
    if (type != "multipart/form-data" || semicolon == std::string::npos) return std::nullopt;
    std::string parameters = contentType.substr(semicolon + 1);
    std::size_t at = lowerCase(parameters).find("boundary=");
    if (at == std::string::npos) return std::nullopt;
    std::string boundary = trimmed(parameters.substr(at + 9, parameters.find(';', at) - at - 9));
    if (boundary.empty()) return std::nullopt;
    return FormEnctype{Multipart, boundary};
}

std::optional<Data> encodeForm(const std::vector<FormEntry>& entries, const FormEnctype& enctype,
                               const std::string& encoding) {
    for (const FormEntry& entry : entries) {
        if (entry.isFile && entry.fileSize > 0) return std::nullopt;
    }
    std::optional<TextWriter> writer = TextWriter::forEncoding(encoding);
    if (!writer) return std::nullopt;
    switch (enctype.kind) {
        case FormEnctype::UrlEncoded:
            return urlEncoded(entries, *writer);
        case FormEnctype::TextPlain:
            return textPlain(entries, *writer);
        case FormEnctype::Multipart:
            return multipart(entries, enctype.boundary, *writer);
    }
    return std::nullopt;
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
