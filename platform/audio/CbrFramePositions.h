#pragma once
// Where each frame of a constant-rate MP3 stream starts, computed: every frame has the
// length its rate gives, or one byte more where the encoder pads it, and an encoder that
// keeps the rate exact pads evenly, so that the first n frames hold
// floor((n * remainder + phase) / rate) padded ones for one phase. The phase is narrowed
// by what the stream shows (its total length, the frames a seek lands on); a stream that
// contradicts it is not one such stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mpeg {

class CbrFramePositions {
public:
    // From the first frame's header, the frames counted and the bytes from the first frame
    // to the end of the stream; none when they are not frames of one rate padded evenly.
    static std::optional<CbrFramePositions> of(const std::uint8_t* firstHeader, std::int64_t frames,
                                               std::int64_t bytes);

    // The first and last offset (from the first frame) frame n may start at.
    std::int64_t earliest(std::int64_t n) const { return n * length_ + pads(n, low_); }
    std::int64_t latest(std::int64_t n) const { return n * length_ + pads(n, high_); }
    std::size_t longestFrame() const { return std::size_t(length_) + 1; }

    // Whether frame n starts at `offset` and the `count` frames from it are where the
    // model puts them, in `data` (the stream's bytes from offset `dataAt` on). Their
    // offsets go to `starts`.
    bool confirm(std::int64_t n, std::int64_t offset, const std::uint8_t* data, std::size_t size,
                 std::int64_t dataAt, int count, std::vector<std::int64_t>& starts) const;

private:
    std::int64_t pads(std::int64_t n, std::int64_t phase) const {
        return (n * remainder_ + phase) / rate_;
    }
    // Keeps the phases for which the first n frames hold `padded` padded ones.
    bool narrow(std::int64_t n, std::int64_t padded);

    std::uint8_t header_[3]{};  // what every frame's header shares but the padding bit
    std::int64_t length_ = 0, remainder_ = 0, rate_ = 1;
    std::int64_t low_ = 0, high_ = 0;  // the phases still possible
};

}  // namespace mpeg
