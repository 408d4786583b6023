/*
 * Compares the bytes of encoded forms with literal expected bodies, for the three form content
 * types and for a legacy character encoding. One helper turns a content type into an enctype and
 * encodes the entries with it, giving a marker text in place of a body when either step yields
 * nothing. A second helper decodes a body and encodes it again, which shows which bodies survive
 * the round trip unchanged and how the others are normalised.
 */
#include "web/FormEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Data;
using platform::web::decodeFormBody;
using platform::web::encodeForm;
using platform::web::FormEnctype;
using platform::web::FormEntry;

Data bytes(const std::string& text) {
    return Data(text.begin(), text.end());
}

// The two marker texts tell the failing step apart: "(no enctype)" means the content type was not
// accepted, "(none)" that encodeForm gave no body. An empty form is neither, as it gives an empty
// string.
std::string written(const std::vector<FormEntry>& entries, const std::string& contentType,
                    const std::string& encoding = "utf-8") {
    std::optional<FormEnctype> enctype = FormEnctype::fromContentType(contentType);
    if (!enctype) return "(no enctype)";
    std::optional<Data> body = encodeForm(entries, *enctype, encoding);
    return body ? std::string(body->begin(), body->end()) : "(none)";
}

// The entry carries a size but no bytes.
FormEntry file(const std::string& name, const std::string& fileName, std::uint64_t size) {
    return FormEntry::file(name, fileName, "", size);
}

// Names and values with quotes, every kind of line break and characters outside ASCII.
const std::vector<FormEntry> kAwkward = {
    {"a\"b\nc\rd", "x\ry\nz\r\nw \xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD +&="},
    {"t\r\nn", "p\nq"},
};

// Every expected body below is what WebKit itself sent for the same form.
TEST(FormEncoding, UrlEncodedAsTheBackendWritesIt) {
    // A lone \n, a lone \r and the pair \r\n each come out as one %0D%0A. A space becomes + and a
    // literal + becomes %2B, so the two stay distinct.
    EXPECT_EQ(
        "a%22b%0D%0Ac%0D%0Ad=x%0D%0Ay%0D%0Az%0D%0Aw+%C3%A9+%E2%82%AC+%E4%B8%AD+%2B%26%3D"
        "&t%0D%0An=p%0D%0Aq",
        written(kAwkward, "application/x-www-form-urlencoded"));
    EXPECT_EQ("k=*-._%2F%3D%25", written({{"k", "*-._/=%"}}, "application/x-www-form-urlencoded"));
    EXPECT_EQ("", written({}, "application/x-www-form-urlencoded"));
}

// Names and values are treated differently here: in a name the quote and the line breaks are
// percent-escaped, since they would end the quoted header parameter, while a value keeps its
// characters and only has its line breaks turned into \r\n.
TEST(FormEncoding, MultipartWithTheRequestsBoundary) {
    EXPECT_EQ(
        "--B1\r\nContent-Disposition: form-data; name=\"a%22b%0D%0Ac%0D%0Ad\"\r\n\r\n"
        "x\r\ny\r\nz\r\nw \xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD +&=\r\n"
        "--B1\r\nContent-Disposition: form-data; name=\"t%0D%0An\"\r\n\r\np\r\nq\r\n--B1--\r\n",
        written(kAwkward, "multipart/form-data; boundary=B1"));
    // A file control with no file chosen.
    EXPECT_EQ(
        "--B2\r\nContent-Disposition: form-data; name=\"up\"; filename=\"\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n\r\n--B2--\r\n",
        written({file("up", "", 0)}, "multipart/form-data; boundary=B2"));
}

// Nothing is escaped in this type. Each entry is name=value and \r\n, so a break inside a value
// looks just like the end of an entry.
TEST(FormEncoding, TextPlain) {
    EXPECT_EQ(
        "a\"b\r\nc\r\nd=x\r\ny\r\nz\r\nw \xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD "
        "+&=\r\nt\r\nn=p\r\nq\r\n",
        written(kAwkward, "text/plain"));
}

TEST(FormEncoding, ALegacyEncodingWritesWhatItLacksAsCharacterReferences) {
    std::vector<FormEntry> entries = {
        {"n\xC3\xA9", "\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xEF\xBF\xBD"}};
    // In windows-1252 é is the byte E9 and € the byte 80. U+4E2D is missing there, so it is first
    // written as &#20013; and that text is then percent-encoded like any other, giving
    // %26%2320013%3B.
    EXPECT_EQ("n%E9=%E9+%80+%26%2320013%3B+%26%2365533%3B",
              written(entries, "application/x-www-form-urlencoded", "windows-1252"));
    // Multipart values are not percent-encoded, so the reference stays readable as &#20013; among
    // the raw bytes.
    EXPECT_EQ(
        "--B\r\nContent-Disposition: form-data; name=\"n\xE9\"\r\n\r\n\xE9 \x80 "
        "&#20013;\r\n--B--\r\n",
        written({{"n\xC3\xA9", "\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"}},
                "multipart/form-data; boundary=B", "windows-1252"));
}

TEST(FormEncoding, WhatCannotBeWrittenIsNone) {
    // A file's content is never read, so a form carrying one has no known body.
    EXPECT_EQ("(none)", written({file("up", "a.txt", 6)}, "multipart/form-data; boundary=B"));
    EXPECT_EQ("(none)", written({{"a", "b"}}, "text/plain", "no-such-encoding"));
    // Without a boundary parameter multipart gives no enctype, even for an empty form.
    EXPECT_EQ("(no enctype)", written({}, "multipart/form-data"));
    EXPECT_EQ("(no enctype)", written({}, "application/json"));
    // Letter case, surrounding spaces and further parameters of the content type do not matter.
    EXPECT_EQ("a=b", written({{"a", "b"}}, " Application/X-WWW-Form-Urlencoded ; charset=x"));
}

// Decodes the body and writes it as URL-encoded UTF-8, whatever form the input had.
std::string again(const std::string& body) {
    std::vector<FormEntry> entries;
    for (const auto& [name, value] : decodeFormBody(bytes(body))) entries.push_back({name, value});
    return written(entries, "application/x-www-form-urlencoded");
}

TEST(FormEncoding, ABodyInBrowserFormComesBackExactly) {
    // These bodies already look as the encoder writes them: upper-case hex digits, + for a space,
    // an = in each field and %0D%0A for a break. Repeated names stay separate fields in their
    // order.
    for (std::string body :
         {"a=1&b=two&c=%2F+x", "x=", "a=%C3%A9&b=%25", "empty=&n=1", "n=1&n=2", "a=%0D%0A"}) {
        EXPECT_EQ(body, again(body)) << body;
    }
}

TEST(FormEncoding, OtherBodiesComeBackInBrowserForm) {
    struct Case {
        std::string body, written;
    };
    // Empty pieces between & signs are dropped, and a name without = gains an empty value. %zz is
    // no valid escape, so it is kept as text and its percent sign is escaped in turn, giving
    // %25zz.
    for (const Case& c : {Case{"a b=1", "a+b=1"}, Case{"k", "k="}, Case{"a=%2f", "a=%2F"},
                          Case{"&&a=1&", "a=1"}, Case{"a=%zz", "a=%25zz"},
                          Case{"{\"j\":1}", "%7B%22j%22%3A1%7D="}, Case{"n=%0A", "n=%0D%0A"}}) {
        EXPECT_EQ(c.written, again(c.body)) << c.body;
    }
    // Only the first = of a field separates name and value, so "a=1=2" is a with the value "1=2".
    auto fields = decodeFormBody(bytes("a=1=2&b"));
    ASSERT_EQ(2u, fields.size());
    EXPECT_EQ("1=2", fields[0].second);
    EXPECT_EQ("b", fields[1].first);
}

}  // namespace
