#include "web/FormEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Data;
using platform::web::decodeFormBody;
using platform::web::encodeFormBody;
using platform::web::FormFields;

Data bytes(const std::string& text) {
    return Data(text.begin(), text.end());
}
std::string text(const Data& data) {
    return std::string(data.begin(), data.end());
}

TEST(FormEncoding, FieldsAreWrittenAsBrowsersWriteThem) {
    // What WebKit itself sent for these fields in a page's form.
    EXPECT_EQ("a=1%262&b=z", text(encodeFormBody({{"a", "1&2"}, {"b", "z"}})));
    EXPECT_EQ("q=x+y", text(encodeFormBody({{"q", "x y"}})));
    EXPECT_EQ("k=*-._%2F%3D%25", text(encodeFormBody({{"k", "*-._/=%"}})));
    EXPECT_EQ("%C3%A9=%0D%0A", text(encodeFormBody({{"\xC3\xA9", "\r\n"}})));
    EXPECT_EQ("", text(encodeFormBody({})));
}

TEST(FormEncoding, ABodyInBrowserFormComesBackExactly) {
    for (std::string body :
         {"a=1&b=two&c=%2F+x", "x=", "a=%C3%A9&b=%25", "empty=&n=1", "n=1&n=2"}) {
        EXPECT_EQ(body, text(encodeFormBody(decodeFormBody(bytes(body))))) << body;
    }
}

TEST(FormEncoding, OtherBodiesComeBackInBrowserForm) {
    struct Case {
        std::string body, written;
    };
    for (const Case& c :
         {Case{"a b=1", "a+b=1"}, Case{"k", "k="}, Case{"a=%2f", "a=%2F"}, Case{"&&a=1&", "a=1"},
          Case{"a=%zz", "a=%25zz"}, Case{"{\"j\":1}", "%7B%22j%22%3A1%7D="}}) {
        EXPECT_EQ(c.written, text(encodeFormBody(decodeFormBody(bytes(c.body))))) << c.body;
    }
    FormFields fields = decodeFormBody(bytes("a=1=2&b"));
    ASSERT_EQ(2u, fields.size());
    EXPECT_EQ("1=2", fields[0].second);
    EXPECT_EQ("b", fields[1].first);
}

}  // namespace
