/*
 * Converts between short format texts and stream descriptions. Parsing tries a PCM notation first,
 * then a four-character code, and both may be followed by the same optional suffixes. The helpers
 * advance a shared cursor, so a suffix starts where the base format ended, and the caller's
 * description is written after the whole text has matched. DescribeStream goes the other way, for
 * log lines rather than for parsing back.
 */
#include "Utility/CAStreamBasicDescription.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Consumes `prefix` at *text when it is there.
bool take(const char*& text, const char* prefix) {
    std::size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) return false;
    text += length;
    return true;
}

// Reads an optional "-", an optional byte order, a sample kind and a bit count: "BEI16" is
// big-endian signed 16-bit. The caller's cursor moves on success alone.
bool parsePcm(const char*& text, AudioStreamBasicDescription& format) {
    const char* cursor = text;
    bool nonInterleaved = take(cursor, "-");
    AudioFormatFlags endian = kAudioFormatFlagsNativeEndian;
    if (take(cursor, "BE")) {
        endian = kAudioFormatFlagIsBigEndian;
    } else if (take(cursor, "LE")) {
        endian = 0;
    }
    AudioFormatFlags kind;
    if (take(cursor, "UI")) {
        kind = 0;
    } else if (take(cursor, "I")) {
        kind = kAudioFormatFlagIsSignedInteger;
    } else if (take(cursor, "F")) {
        kind = kAudioFormatFlagIsFloat;
    } else {
        return false;
    }
    char* end = nullptr;
    long bits = std::strtol(cursor, &end, 10);
    // No digits, or a width outside this list, means the text is not PCM; floats are limited to 32
    // and 64 bits.
    if (end == cursor || !(bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64))
        return false;
    if (kind == kAudioFormatFlagIsFloat && bits != 32 && bits != 64) return false;
    UInt32 bytes = static_cast<UInt32>(bits) / 8;
    format = {};
    format.mFormatID = kAudioFormatLinearPCM;
    // Byte order has no meaning for one-byte samples, so they carry no endian flag.
    format.mFormatFlags = kind | kAudioFormatFlagIsPacked | (bytes > 1 ? endian : 0) |
                          (nonInterleaved ? kAudioFormatFlagIsNonInterleaved : 0);
    format.mBitsPerChannel = static_cast<UInt32>(bits);
    format.mFramesPerPacket = 1;
    // Sizes are for a single channel and the channel count stays 0, to be filled in by whoever
    // knows the channels.
    format.mBytesPerFrame = bytes;
    format.mBytesPerPacket = bytes;
    text = end;
    return true;
}

bool parseFourCharCode(const char*& text, AudioStreamBasicDescription& format) {
    for (int i = 0; i < 4; ++i) {
        // Stopping at the terminator keeps a short text from being read past its end.
        if (text[i] == '\0') return false;
    }
    format = {};
    // The first character takes the highest byte, so "aac " gives 0x61616320. The unsigned casts
    // keep characters above 0x7F from spreading sign bits over the others.
    format.mFormatID = (UInt32(static_cast<unsigned char>(text[0])) << 24) |
                       (UInt32(static_cast<unsigned char>(text[1])) << 16) |
                       (UInt32(static_cast<unsigned char>(text[2])) << 8) |
                       UInt32(static_cast<unsigned char>(text[3]));
    text += 4;
    return true;
}

// Suffixes must come in the order rate, flags, frames, as in "aac @44100/2#1024"; anything left
// over is refused.
bool parseSuffixes(const char* text, AudioStreamBasicDescription& format) {
    char* end = nullptr;
    if (take(text, "@")) {
        double rate = std::strtod(text, &end);
        // Written as a negation so that NaN is refused along with zero and negative rates.
        if (end == text || !(rate > 0)) return false;
        format.mSampleRate = rate;
        text = end;
    }
    if (take(text, "/")) {
        unsigned long flags = std::strtoul(text, &end, 16);
        if (end == text || flags > 0xFFFFFFFFul) return false;
        // Replaces the whole flag set, including what the PCM notation chose.
        format.mFormatFlags = static_cast<AudioFormatFlags>(flags);
        text = end;
    }
    if (take(text, "#")) {
        unsigned long frames = std::strtoul(text, &end, 10);
        if (end == text || frames == 0 || frames > 0xFFFFFFFFul) return false;
        format.mFramesPerPacket = static_cast<UInt32>(frames);
        text = end;
    }
    return *text == '\0';
}

}  // namespace

bool ParseStreamDescription(const char* text, AudioStreamBasicDescription& outFormat) {
    if (!text) return false;
    AudioStreamBasicDescription format{};
    const char* cursor = text;
    if (parsePcm(cursor, format) && parseSuffixes(cursor, format)) {
        outFormat = format;
        return true;
    }
    // The second attempt starts again from the first character: "I16 " fails as PCM on its
    // trailing space, then passes as a four-character code. The parser clears format, so nothing
    // of the first attempt remains.
    cursor = text;
    if (parseFourCharCode(cursor, format) && parseSuffixes(cursor, format)) {
        outFormat = format;
        return true;
    }
    return false;
}

std::string DescribeStream(const AudioStreamBasicDescription& format) {
    char code[5];
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((format.mFormatID >> (24 - 8 * i)) & 0xFF);
        // Bytes that are not printable ASCII become dots, so a format ID of 0 shows as "....".
        code[i] = c >= 0x20 && c <= 0x7E ? c : '.';
    }
    code[4] = '\0';
    char line[256];
    std::snprintf(line, sizeof line,
                  "%u ch, %.0f Hz, '%s' (0x%08X) %u bits/channel, %u bytes/packet, "
                  "%u frames/packet, %u bytes/frame",
                  format.mChannelsPerFrame, format.mSampleRate, code, format.mFormatFlags,
                  format.mBitsPerChannel, format.mBytesPerPacket, format.mFramesPerPacket,
                  format.mBytesPerFrame);
    return line;
}
