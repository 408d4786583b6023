/*
 * Runs isAudioCD over pairs of field values, expecting true exactly when at least one of the two
 * is 0x4A48.
 */
#include <gtest/gtest.h>

#include "MacAudioCDController.h"

TEST(AudioCDRule, EitherFieldMarksAnAudioCD) {
    struct Case {
        std::uint16_t filesystemID, signature;
        bool audio;
    } cases[] = {
        {0x4A48, 0x4244, true},  {0x4A48, 0x0000, true},  {0x0000, 0x4A48, true},
        {0x4344, 0x4A48, true},  {0x4A48, 0x4A48, true},  {0x4344, 0x4244, false},
        {0x0000, 0x0000, false}, {0x484A, 0x484A, false}, {0x4A49, 0x4A47, false},
    };
    // The false rows include swapped bytes (0x484A) and both neighbouring values.
    for (const Case& c : cases) {
        EXPECT_EQ(isAudioCD(c.filesystemID, c.signature), c.audio)
            << std::hex << c.filesystemID << " " << c.signature;
    }
}
