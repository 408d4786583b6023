/*
 * Narrows the range of padding phases that fit a constant-rate stream, first from its header and
 * total length, then from frames found in its bytes. An empty range means the stream does not fit
 * the model.
 */
#include "CbrFramePositions.h"

#include <algorithm>

#include "MpegFrameWalk.h"

namespace mpeg {

std::optional<CbrFramePositions> CbrFramePositions::of(const std::uint8_t* h, std::int64_t frames,
                                                       std::int64_t bytes) {
    auto f = parseHeader(h);
    if (!f || frames <= 0) return std::nullopt;
    CbrFramePositions p;
    p.header_[0] = h[0];
    p.header_[1] = h[1];
    p.header_[2] = static_cast<std::uint8_t>(h[2] & ~0x02);
    std::int64_t scaled = std::int64_t(f->coefficient) * f->bitRate;
    // A scaled value of 18432000 at 44100 Hz gives length 417 and remainder 42300.
    p.length_ = scaled / f->sampleRate;
    p.remainder_ = scaled % f->sampleRate;
    p.rate_ = f->sampleRate;
    p.low_ = 0;
    p.high_ = p.rate_ - 1;
    if (!p.narrow(1, f->padded ? 1 : 0) || !p.narrow(frames, bytes - frames * p.length_))
        return std::nullopt;
    return p;
}

bool CbrFramePositions::narrow(std::int64_t n, std::int64_t padded) {
    if (padded < 0 || padded > n) return false;
    // Solves floor((n * remainder + phase) / rate) = padded for the phase. With the numbers above,
    // an unpadded first frame leaves phases 0 to 1799, a padded one 1800 to 44099.
    low_ = std::max(low_, padded * rate_ - n * remainder_);
    high_ = std::min(high_, (padded + 1) * rate_ - 1 - n * remainder_);
    return low_ <= high_;
}

bool CbrFramePositions::confirm(std::int64_t n, std::int64_t offset, const std::uint8_t* data,
                                std::size_t size, std::int64_t dataAt, int count,
                                std::vector<std::int64_t>& starts) const {
    // Works on a copy, so the frames tested here never narrow the object itself.
    CbrFramePositions p = *this;
    if (!p.narrow(n, offset - n * length_)) return false;
    starts.clear();
    std::int64_t at = offset;
    for (int i = 0; i < count; ++i) {
        std::int64_t within = at - dataAt;
        if (within < 0 || within + 4 > std::int64_t(size)) return false;
        const std::uint8_t* h = data + within;
        if (h[0] != header_[0] || h[1] != header_[1] || (h[2] & ~0x02) != header_[2]) return false;
        starts.push_back(at);
        at += length_ + ((h[2] >> 1) & 1);
        // Checks the end of the frame just read, which is where the next must start.
        if (!p.narrow(n + i + 1, at - (n + i + 1) * length_)) return false;
    }
    return true;
}

}  // namespace mpeg
