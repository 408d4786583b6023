/*
 * Asks the format-info property to complete partly filled audio stream descriptions and checks
 * what comes back. Each test fills some fields, passes the structure through `complete`, which
 * hands over its size and lets the call write into it, and compares the rest. The cases cover
 * defaults, values that must survive, compressed formats and refusals.
 */
#include <gtest/gtest.h>

#include "audio/AudioFormat.h"

namespace {

OSStatus complete(AudioStreamBasicDescription& d) {
    UInt32 size = sizeof d;
    return AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &size, &d);
}

TEST(AudioFormat, LinearPcmWithoutFlagsBecomesSigned16BitPackedNativeOrder) {
    AudioStreamBasicDescription d{};
    d.mSampleRate = 44100;
    d.mFormatID = kAudioFormatLinearPCM;
    d.mChannelsPerFrame = 2;
    ASSERT_EQ(complete(d), noErr);
    EXPECT_EQ(d.mFormatFlags, 12u);  // signed integer, packed, little-endian machine
    EXPECT_EQ(d.mBitsPerChannel, 16u);
    // Derived from the defaults: 2 channels of 16 bits make 2 * 2 = 4 bytes a frame, and with one
    // frame to a packet the packet is 4 bytes too.
    EXPECT_EQ(d.mBytesPerFrame, 4u);
    EXPECT_EQ(d.mBytesPerPacket, 4u);
    EXPECT_EQ(d.mFramesPerPacket, 1u);
}

TEST(AudioFormat, GivenFlagsAndSizesAreKept) {
    AudioStreamBasicDescription d{};
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags =
        kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    d.mBitsPerChannel = 16;
    d.mChannelsPerFrame = 1;
    d.mBytesPerFrame = 2;
    ASSERT_EQ(complete(d), noErr);
    // Big-endian 2, signed integer 4 and packed 8 add up to 14, so the caller's byte order was not
    // replaced by the native one.
    EXPECT_EQ(d.mFormatFlags, 14u);
    EXPECT_EQ(d.mBytesPerPacket, 2u);
}

TEST(AudioFormat, CompressedFormatsGetTheirPacketLength) {
    struct Case {
        AudioFormatID format;
        UInt32 frames;
    };
    for (Case c : {Case{kAudioFormatMPEG4AAC, 1024}, Case{kAudioFormatMPEGLayer3, 1152},
                   Case{kAudioFormatALAC, 4096}, Case{kAudioFormatFLAC, 0}}) {
        AudioStreamBasicDescription d{};
        d.mFormatID = c.format;
        d.mChannelsPerFrame = 2;
        // A stale size, so that the 0 expected below proves the call overwrote it.
        d.mBytesPerPacket = 99;
        ASSERT_EQ(complete(d), noErr);
        EXPECT_EQ(d.mFramesPerPacket, c.frames);
        EXPECT_EQ(d.mBytesPerPacket, 0u);
    }
}

TEST(AudioFormat, UnknownFormatPropertyOrSizeIsRefused) {
    AudioStreamBasicDescription d{};
    d.mFormatID = fourCharCode("zzzz");
    EXPECT_EQ(complete(d), kAudioFormatUnsupportedDataFormatError);
    // Fewer bytes than the description occupies.
    UInt32 small = 8;
    EXPECT_EQ(AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &small, &d),
              kAudioFormatBadPropertySizeError);
    UInt32 size = sizeof d;
    EXPECT_EQ(AudioFormatGetProperty(fourCharCode("nope"), 0, nullptr, &size, &d),
              kAudioFormatUnsupportedPropertyError);
}

}  // namespace
