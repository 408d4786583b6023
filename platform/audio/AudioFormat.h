#pragma once
// Format information: completes a partly filled stream description.
#include "audio/AudioTypes.h"

constexpr AudioFormatPropertyID kAudioFormatProperty_FormatInfo = fourCharCode("fmti");
constexpr OSStatus kAudioFormatUnsupportedPropertyError =
    static_cast<OSStatus>(fourCharCode("prop"));
constexpr OSStatus kAudioFormatBadPropertySizeError = static_cast<OSStatus>(fourCharCode("!siz"));
constexpr OSStatus kAudioFormatUnsupportedDataFormatError =
    static_cast<OSStatus>(fourCharCode("fmt?"));

// FormatInfo: for linear PCM with flags 0, 16-bit signed packed interleaved in machine
// byte order; sizes per frame and packet filled from bits and channels.
OSStatus AudioFormatGetProperty(AudioFormatPropertyID inPropertyID, UInt32 inSpecifierSize,
                                const void* inSpecifier, UInt32* ioPropertyDataSize,
                                void* outPropertyData);
