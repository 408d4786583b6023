#pragma once
// A form's entry list written into a POST body byte for byte as the backend writes it:
// application/x-www-form-urlencoded, multipart/form-data (with the request's boundary) and
// text/plain, in the form's character encoding.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Types.h"

namespace platform::web {

using FormFields = std::vector<std::pair<std::string, std::string>>;  // UTF-8 names, values

// One entry of a form's entry list (UTF-8). A file entry's value is its file name; the
// file's content is never read, so only files without content can be written.
struct FormEntry {
    FormEntry(std::string name, std::string value)
        : name(std::move(name)), value(std::move(value)) {}
    static FormEntry file(std::string name, std::string fileName, std::string type,
                          std::uint64_t size) {
        FormEntry entry(std::move(name), std::move(fileName));
        entry.isFile = true;
        entry.fileType = std::move(type);
        entry.fileSize = size;
        return entry;
    }

    std::string name;
    std::string value;
    bool isFile = false;
    std::string fileType;  // empty: application/octet-stream
    std::uint64_t fileSize = 0;
};

// How a POST body is written, from its request's Content-Type.
struct FormEnctype {
    enum Kind { UrlEncoded, Multipart, TextPlain } kind = UrlEncoded;
    std::string boundary;  // multipart only

    // None for a type no form writes (or a multipart type without a boundary).
    static std::optional<FormEnctype> fromContentType(const std::string& contentType);
};

// The body the backend sends for these entries; none when an entry is a file with content
// (which this layer never reads) or the encoding is unknown. `encoding` is a WHATWG
// encoding name in lower case ("utf-8", "windows-1252"); a character it cannot write goes
// as "&#N;", as browsers write it.
std::optional<Data> encodeForm(const std::vector<FormEntry>& entries, const FormEnctype& enctype,
                               const std::string& encoding);

// The fields of a urlencoded body: split at '&' and the first '=', '+' and %XX decoded.
// Written again (UTF-8), they give the body back when it is in the form browsers write.
FormFields decodeFormBody(const Data& body);

}  // namespace platform::web
