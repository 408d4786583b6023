/*
 * Checks conversion between UTF-16 and both UTF-8 forms, including surrogates and malformed input.
 */
#include <gtest/gtest.h>

#include "foundation/Text.h"

namespace {

TEST(Text, Utf8RoundTripKeepsSupplementaryCharacters) {
    std::u16string text = u"A\u00e9\u20ac\U0001F3B5";
    EXPECT_EQ(platform::toUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(platform::fromUtf8(platform::toUtf8(text)), text);
}

TEST(Text, ModifiedUtf8EncodesNulAndSurrogatesApart) {
    std::u16string text = {u'a', 0, 0xD83C, 0xDFB5, 0xD800};
    EXPECT_EQ(platform::toModifiedUtf8(text),
              std::string("a\xC0\x80\xED\xA0\xBC\xED\xBE\xB5\xED\xA0\x80"));
    // One decoder reads both forms: C0 80 returns as NUL and the lone D800 survives.
    EXPECT_EQ(platform::fromUtf8(platform::toModifiedUtf8(text)), text);
}

TEST(Text, InvalidBytesBecomeReplacementCharacters) {
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(platform::fromUtf8("a\xFF"
                                 "b\xC3"),
              u"a\uFFFDb\uFFFD");
    EXPECT_EQ(platform::toUtf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
}

}  // namespace
