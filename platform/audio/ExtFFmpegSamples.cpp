/*
 * Turns the caller's interleaved PCM bytes into FFmpeg's packed, machine-order samples and back,
 * and tells codec parameters and FFmpeg errors as stream descriptions and statuses.
 * `clientSamplesFor` decides whether a layout can be handled at all; the description it returns
 * then steers `wireFromNative` and `nativeFromWire`, which mirror each other. Samples of equal
 * size on both sides are copied or byte-swapped, while 24-bit ones travel in the top three bytes
 * of a 32-bit sample. Nothing here keeps state or allocates sample memory, so both buffers must
 * already hold the given number of samples.
 */
#include "audio/ExtFFmpegSamples.h"

#include <cerrno>
#include <cstring>

#include "audio/AudioFile.h"
#include "files/Files.h"

namespace extaudio {

namespace {

// The native-endian flag equals the big-endian flag on big-endian machines and is zero on
// little-endian ones.
constexpr bool kMachineBigEndian = kAudioFormatFlagsNativeEndian == kAudioFormatFlagIsBigEndian;

// Signed 8-bit and unsigned 16-, 24- or 32-bit integers end up with no format, because FFmpeg's
// 8-bit samples are unsigned and its wider integers signed.
std::optional<AVSampleFormat> nativeFormatFor(const AudioStreamBasicDescription& format) {
    bool isFloat = format.mFormatFlags & kAudioFormatFlagIsFloat;
    bool isSigned = format.mFormatFlags & kAudioFormatFlagIsSignedInteger;
    switch (format.mBitsPerChannel) {
        case 8:
            if (!isFloat && !isSigned) return AV_SAMPLE_FMT_U8;
            break;
        case 16:
            if (!isFloat && isSigned) return AV_SAMPLE_FMT_S16;
            break;
        case 24:  // carried as the top three bytes of a 32-bit sample
        case 32:
            // A 24-bit float passes neither this test nor the next and is refused.
            if (isFloat && format.mBitsPerChannel == 32) return AV_SAMPLE_FMT_FLT;
            if (!isFloat && isSigned) return AV_SAMPLE_FMT_S32;
            break;
        case 64:
            if (isFloat) return AV_SAMPLE_FMT_DBL;
            break;
    }
    return std::nullopt;
}

// The two ranges must not overlap: reversing in place would overwrite bytes still to be read.
void reverseCopy(const std::uint8_t* from, std::uint8_t* to, UInt32 size) {
    for (UInt32 i = 0; i < size; ++i) to[i] = from[size - 1 - i];
}

}  // namespace

std::optional<ClientSamples> clientSamplesFor(const AudioStreamBasicDescription& format) {
    if (format.mFormatID != kAudioFormatLinearPCM) return std::nullopt;
    // Refused even for mono, where the flag would not change the layout.
    if (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) return std::nullopt;
    if (format.mChannelsPerFrame == 0 || format.mSampleRate < 1) return std::nullopt;
    auto native = nativeFormatFor(format);
    if (!native) return std::nullopt;
    UInt32 wireBytes = format.mBitsPerChannel / 8;
    // The sizes must agree exactly, which rules out padded samples: 24-bit stereo needs 3 * 2 = 6
    // bytes a frame, so 24 bits kept in 4-byte containers (8 bytes a frame) are turned away.
    if (format.mFramesPerPacket != 1 ||
        format.mBytesPerFrame != wireBytes * format.mChannelsPerFrame ||
        format.mBytesPerPacket != format.mBytesPerFrame) {
        return std::nullopt;
    }
    // The rate is rounded to the nearest whole number, as 44099.6 to 44100; the check above keeps
    // it at 1 or more.
    return ClientSamples{*native, wireBytes,
                         (format.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0,
                         format.mChannelsPerFrame, static_cast<int>(format.mSampleRate + 0.5)};
}

// Same-size samples in the other byte order, the common case of big-endian 16-bit PCM.
static void swapSamples(const std::uint8_t* from, std::uint8_t* to, UInt32 bytes,
                        std::size_t samples) {
    // Going through memcpy lets either buffer start at an odd address.
    if (bytes == 2) {
        for (std::size_t i = 0; i < samples; ++i) {
            std::uint16_t sample;
            std::memcpy(&sample, from + 2 * i, 2);
            sample = __builtin_bswap16(sample);
            std::memcpy(to + 2 * i, &sample, 2);
        }
        return;
    }
    // Takes 4- and 8-byte samples, and also 8-bit ones flagged big-endian, whose single byte comes
    // out unchanged.
    for (std::size_t i = 0; i < samples; ++i, from += bytes, to += bytes) {
        reverseCopy(from, to, bytes);
    }
}

void wireFromNative(const ClientSamples& client, const std::uint8_t* native, std::uint8_t* wire,
                    std::size_t samples) {
    UInt32 nativeBytes = static_cast<UInt32>(av_get_bytes_per_sample(client.format));
    // Is 4 - 3 = 1 for 24-bit clients and 0 for the other accepted formats, so a nonzero value
    // singles out the 24-bit path below.
    UInt32 skip = nativeBytes - client.wireBytes;  // low bytes dropped for 24-bit
    bool swap = client.bigEndian != kMachineBigEndian;
    if (skip == 0) {
        if (swap) {
            swapSamples(native, wire, nativeBytes, samples);
        } else {
            std::memcpy(wire, native, samples * nativeBytes);
        }
        return;
    }
    for (std::size_t i = 0; i < samples; ++i, native += nativeBytes, wire += client.wireBytes) {
        // Significant bytes of a little-endian machine sample start after `skip`.
        const std::uint8_t* high = kMachineBigEndian ? native : native + skip;
        // On a little-endian machine 0x12345600 lies in memory as 00 56 34 12; past the skipped
        // byte, a big-endian client gets 12 34 56 and a little-endian one 56 34 12. The low byte
        // is cut off without rounding.
        if (swap) {
            reverseCopy(high, wire, client.wireBytes);
        } else {
            std::memcpy(wire, high, client.wireBytes);
        }
    }
}

void nativeFromWire(const ClientSamples& client, const std::uint8_t* wire, std::uint8_t* native,
                    std::size_t samples) {
    UInt32 nativeBytes = static_cast<UInt32>(av_get_bytes_per_sample(client.format));
    UInt32 skip = nativeBytes - client.wireBytes;
    bool swap = client.bigEndian != kMachineBigEndian;
    if (skip == 0) {
        if (swap) {
            swapSamples(wire, native, nativeBytes, samples);
        } else {
            std::memcpy(native, wire, samples * nativeBytes);
        }
        return;
    }
    for (std::size_t i = 0; i < samples; ++i, native += nativeBytes, wire += client.wireBytes) {
        // Only three of the four bytes are written below, so the lowest must be cleared or it
        // would keep stale data. Wire bytes 56 34 12 from a little-endian client become
        // 0x12345600.
        std::memset(native, 0, nativeBytes);
        std::uint8_t* high = kMachineBigEndian ? native : native + skip;
        if (swap) {
            reverseCopy(wire, high, client.wireBytes);
        } else {
            std::memcpy(high, wire, client.wireBytes);
        }
    }
}

std::optional<AudioStreamBasicDescription> describeStream(const AVCodecParameters& codec) {
    AudioFormatID formatId = ffmpeg::formatIdOf(codec.codec_id);
    if (formatId == 0) return std::nullopt;
    AudioStreamBasicDescription format{};
    format.mSampleRate = codec.sample_rate;
    format.mFormatID = formatId;
    format.mChannelsPerFrame = static_cast<UInt32>(codec.ch_layout.nb_channels);
    if (formatId != kAudioFormatLinearPCM) {
        // Zero stands for a packet length that is unknown or varies. The byte and bit fields also
        // stay zero, since compressed packets have no fixed size per frame.
        format.mFramesPerPacket = codec.frame_size > 0 ? static_cast<UInt32>(codec.frame_size) : 0;
        return format;
    }
    format.mFormatFlags = ffmpeg::pcmFlagsOf(codec.codec_id);
    format.mBitsPerChannel = static_cast<UInt32>(av_get_bits_per_sample(codec.codec_id));
    format.mFramesPerPacket = 1;
    // For 24-bit stereo this gives 24 / 8 * 2 = 6 bytes, the same packed layout `clientSamplesFor`
    // asks for.
    format.mBytesPerFrame = format.mBitsPerChannel / 8 * format.mChannelsPerFrame;
    format.mBytesPerPacket = format.mBytesPerFrame;
    return format;
}

OSStatus statusFromAv(int error) {
    // Paths are this service's own: their errors read as the file references' statuses.
    if (error == AVERROR(ENOENT)) return fnfErr;
    if (error == AVERROR(EACCES) || error == AVERROR(EPERM)) return permErr;
    // The file errors have to be caught before this call, because `statusOf` has no entry for them
    // and would return the fallback.
    return ffmpeg::statusOf(error, kAudioFileUnspecifiedError);
}

std::string fileUrl(const std::string& path) {
    return "file:" + path;
}

// A count with no usual layout still gives a layout with that many channels, but in unspecified
// order.
AVChannelLayout defaultLayout(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return layout;
}

}  // namespace extaudio
