#pragma once
// The Xing or Info tag an MP3 encoder puts in the stream's first frame: the stream's own
// frame and byte counts, and the encoder's delay and padding when it wrote them.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace mpeg {

struct XingTag {
    std::size_t frameStart = 0;  // of the frame that carries the tag, in the bytes given
    std::uint32_t frames = 0;    // the frames after it
    std::uint32_t bytes = 0;     // of the stream from that frame on
    bool hasEncoderDelay = false;
    std::size_t encoderName = 0;  // where the encoder's four-letter name starts, in the bytes given
    std::uint32_t startPadding = 0;
    std::uint32_t endPadding = 0;
};

// The last frame in `data` that carries a tag with both counts, if any.
std::optional<XingTag> findXingTag(const std::uint8_t* data, std::size_t size);

}  // namespace mpeg
