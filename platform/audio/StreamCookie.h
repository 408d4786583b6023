#pragma once
// The magic cookie the audio file hands to the converter: what the decoder needs beyond
// the stream description. The codec's parameters and configuration bytes, and the
// samples the container says to drop (encoder delay, padding) by packet index, so the
// converter trims exactly as the demuxer meant. Opaque to the services' callers.
#include <cstdint>
#include <optional>
#include <vector>

#include "FFmpegSupport.h"

namespace ffmpeg {

struct PacketTrim {
    std::int64_t packet;       // index from the first packet of the stream
    std::uint32_t skipStart;   // samples to drop at the start of its output
    std::uint32_t discardEnd;  // samples to drop at the end of its output
    bool discard;              // decode it, drop all it makes
};

struct StreamCookie {
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::uint32_t codecTag = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::uint64_t channelMask = 0;  // 0: unspecified order
    std::int32_t blockAlign = 0;
    std::int32_t bitsPerCodedSample = 0;
    std::int32_t bitsPerRawSample = 0;
    std::int32_t frameSize = 0;
    std::int32_t initialPadding = 0;
    std::int32_t trailingPadding = 0;
    std::int32_t seekPreroll = 0;
    std::int64_t bitRate = 0;
    std::vector<std::uint8_t> extradata;
    std::vector<PacketTrim> trims;  // ascending by packet
};

StreamCookie cookieOf(const AVCodecParameters& parameters);

// Adds what the demuxer marked on packet `index` to drop (its skip-samples side data,
// its discard flag), if anything.
void noteTrim(StreamCookie& cookie, const AVPacket& packet, std::int64_t index);

std::vector<std::uint8_t> serialize(const StreamCookie& cookie);

// Missing when the bytes are not a cookie of ours (then they are plain codec
// configuration bytes, as another writer's cookie would be).
std::optional<StreamCookie> parseCookie(const std::uint8_t* bytes, std::size_t size);

// Fills parameters for opening the decoder; false when out of memory.
bool applyCookie(const StreamCookie& cookie, AVCodecParameters& parameters);

}  // namespace ffmpeg
