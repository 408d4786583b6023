/*
 * Works out bit rate, sample rate and length of a layer III frame from the first three bytes of
 * its header. The shape taken from a stream's first header is compared before a later header is
 * parsed, so a header of another version or sample rate gives length 0.
 */
#include "MpegFrameWalk.h"

namespace mpeg {
namespace {

constexpr unsigned kMpeg1Kbps[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                   112, 128, 160, 192, 224, 256, 320};
constexpr unsigned kMpeg2Kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr unsigned kMpeg1Rates[] = {44100, 48000, 32000};

}  // namespace

StreamShape shapeOf(const std::uint8_t* header) {
    return {static_cast<std::uint8_t>(header[1] & 0xFE),
            static_cast<std::uint8_t>(header[2] & 0x0C)};
}

std::optional<FrameHeader> parseHeader(const std::uint8_t* h) {
    unsigned version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    unsigned kbpsIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
    // One mask tests the sync bits and the layer together. The bit rate and sample rate indexes
    // refused here have no usable table entry, so the lookups below stay in range.
    if (h[0] != 0xFF || (h[1] & 0xE6) != 0xE2 || version == 1 || kbpsIndex == 0 ||
        kbpsIndex == 15 || rateIndex == 3)
        return std::nullopt;
    bool mpeg1 = version == 3;
    return FrameHeader{(mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[kbpsIndex] * 1000,
                       kMpeg1Rates[rateIndex] >> (mpeg1          ? 0
                                                  : version == 2 ? 1
                                                                 : 2),
                       mpeg1 ? 144u : 72u, ((h[2] >> 1) & 1) != 0};
}

std::size_t shortestFrame(const FrameHeader& f) {
    bool mpeg1 = f.coefficient == 144;
    return f.coefficient * (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[1] * 1000 / f.sampleRate;
}

std::size_t frameLength(const std::uint8_t* h, StreamShape shape) {
    if ((h[1] & 0xFE) != shape.versionLayer || (h[2] & 0x0C) != shape.rate) return 0;
    auto f = parseHeader(h);
    if (!f) return 0;
    // Whole-number division drops the fraction: 144 * 128000 / 44100 gives 417 bytes, 418 with
    // padding.
    return f->coefficient * f->bitRate / f->sampleRate + (f->padded ? 1 : 0);
}

}  // namespace mpeg
