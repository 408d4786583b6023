/*
 * Checks a formatter that takes printf conversions and adds %@ for objects, comparing its result
 * with literal strings. The cases cover the width an integer is cut to, the text given for null or
 * absent values, and conversions left without an argument.
 */
#include <gtest/gtest.h>

#include <optional>

#include "log/Format.h"

using platform::log::format;

namespace {

// Stands for an object of the caller's own: a const description() returning text is all it offers
// to %@.
struct Track {
    std::string description() const { return "{\n    length = 4500;\n}"; }
};

TEST(Format, PrintfConversionsKeepTheirMeaning) {
    EXPECT_EQ(format("%i/%d/%u/%x/%X/%08i", -5, 42, 7u, 255, 255, 32), "-5/42/7/ff/FF/00000032");
    // 2.25 is exactly representable and lies midway between 2.2 and 2.3; the tie goes to the even
    // digit.
    EXPECT_EQ(format("%.0f Hz, %.1f", 44100.0, 2.25), "44100 Hz, 2.2");
    EXPECT_EQ(format("%s and %c", "text", 'z'), "text and z");
    EXPECT_EQ(format("100%% done"), "100% done");
}

TEST(Format, QLengthIsSixtyFourBits) {
    // 10585000000 does not fit in 32 bits, so a shortened value would show.
    EXPECT_EQ(format("%qi", 10585000000LL), "10585000000");
    EXPECT_EQ(format("address=%qi", static_cast<unsigned long long>(1) << 40),
              "address=1099511627776");
}

TEST(Format, PlainIntConversionTruncatesToThirtyTwoBits) {
    // The argument is 64 bits wide, but %i keeps the low 32: 0x100000005 becomes 5.
    EXPECT_EQ(format("%i", 0x100000005LL), "5");
    EXPECT_EQ(format("%i", -1LL), "-1");
}

TEST(Format, ObjectConversionPrintsDescriptions) {
    EXPECT_EQ(format("device name: %@", std::u16string(u"ACME CDRW \U0001F3B5")),
              "device name: ACME CDRW \xF0\x9F\x8E\xB5");
    EXPECT_EQ(format("%@", std::optional<std::u16string>{}), "(null)");
    EXPECT_EQ(format("free blocks: %@", 359849), "free blocks: 359849");
    EXPECT_EQ(format("trackProperties=%@", Track{}), "trackProperties={\n    length = 4500;\n}");
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Format, PointersPrintAsIntegersWhereAskedTo) {
    int object = 0;
    auto* pointer = &object;
    // %u keeps only the low 32 bits of an address, so the expected number is cut in the same way.
    auto low = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
    EXPECT_EQ(format("ref=%u", pointer), "ref=" + std::to_string(low));
}

TEST(Format, MissingArgumentsPrintNothingInsteadOfReadingGarbage) {
    EXPECT_EQ(format("a=%i b=%s", 1), "a=1 b=");
}

}  // namespace
