#pragma once
// MPEG audio layer III frames read one after another by their headers alone: where each
// frame of a stream starts, without a demuxer.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace mpeg {

// The header fields every frame of one stream shares (version, layer, sample rate), from
// its first frame's header.
struct StreamShape {
    std::uint8_t versionLayer;  // second header byte, protection bit cleared
    std::uint8_t rate;          // sample-rate bits of the third byte
};
StreamShape shapeOf(const std::uint8_t* header);

// What a layer III frame header says of its frame.
struct FrameHeader {
    unsigned bitRate;      // bits a second
    unsigned sampleRate;   // frames a second
    unsigned coefficient;  // bytes a frame = coefficient * bitRate / sampleRate (+ padding)
    bool padded;
};
// None when `h` is not a layer III frame header with a bit rate.
std::optional<FrameHeader> parseHeader(const std::uint8_t* h);

// The shortest frame of a stream of this header's version and sample rate: its lowest
// bit rate, unpadded. A stream of n bytes holds at most n / this many frames.
std::size_t shortestFrame(const FrameHeader& f);

// The length of the frame whose header is at `h`, 0 when it is not a layer III frame of
// that shape (or a free-format one, whose length no header tells).
std::size_t frameLength(const std::uint8_t* h, StreamShape shape);

}  // namespace mpeg
