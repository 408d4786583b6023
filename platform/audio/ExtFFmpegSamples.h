#pragma once
// How client frames (the caller's interleaved linear PCM) map onto FFmpeg sample
// formats, and how a stream's codec is told as a stream description.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/AudioTypes.h"
#include "audio/ExtFFmpegPtr.h"

namespace extaudio {

// A client format as FFmpeg handles it: samples in `format` (packed, machine order),
// stored by the client with `wireBytes` bytes per sample in the given byte order.
struct ClientSamples {
    AVSampleFormat format;
    UInt32 wireBytes;
    bool bigEndian;
    UInt32 channels;
    int rate;

    UInt32 bytesPerFrame() const { return wireBytes * channels; }
};

// Interleaved linear PCM with a channel count and rate; anything else has no mapping.
std::optional<ClientSamples> clientSamplesFor(const AudioStreamBasicDescription& format);

// Native packed samples (as `format` holds them) into the client's bytes and back.
void wireFromNative(const ClientSamples& client, const std::uint8_t* native, std::uint8_t* wire,
                    std::size_t samples);
void nativeFromWire(const ClientSamples& client, const std::uint8_t* wire, std::uint8_t* native,
                    std::size_t samples);

// The stream description of a decodable stream; none for a codec without a format ID.
std::optional<AudioStreamBasicDescription> describeStream(const AVCodecParameters& codec);

// A status for an FFmpeg error code.
OSStatus statusFromAv(int error);

// A path as FFmpeg must see it: always a local file, never a protocol ("pipe:", "concat:",
// "http:") that a name happening to start like one would select.
std::string fileUrl(const std::string& path);

// The usual layout for a channel count.
AVChannelLayout defaultLayout(int channels);

}  // namespace extaudio
