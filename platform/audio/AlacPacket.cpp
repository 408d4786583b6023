#include "AlacPacket.h"

namespace alac {

// The first element's header: element type (3 bits), instance tag (4), 12 unused bits,
// the partial flag, shift (2), the escape flag, then for a partial packet the frame
// count (32).
std::optional<std::uint32_t> partialFrames(const std::uint8_t* packet, std::size_t size) {
    if (size < 7) return std::nullopt;
    std::uint64_t bits = 0;
    for (int i = 0; i < 7; ++i) bits = bits << 8 | packet[i];
    bits <<= 8;  // 56 bits read, at the top of 64
    auto field = [bits](int at, int width) {
        return static_cast<std::uint32_t>((bits >> (64 - at - width)) & ((1ULL << width) - 1));
    };
    constexpr std::uint32_t kEndElement = 7;
    if (field(0, 3) == kEndElement || field(19, 1) == 0) return std::nullopt;
    return field(23, 32);
}

}  // namespace alac
