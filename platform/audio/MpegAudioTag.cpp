/*
 * Searches a buffer from its end backwards for a tag's four letters, and takes a match only when a
 * layer III frame header stands at the distance before it that the header's own version and
 * channel mode call for. A match without both counts is passed over and the search goes on toward
 * the start. Numbers are read big-endian, and the positions handed back are offsets into the
 * caller's buffer.
 */
#include "MpegAudioTag.h"

#include <cstring>

namespace mpeg {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr std::uint32_t kFramesFlag = 1, kBytesFlag = 2, kTocFlag = 4, kQualityFlag = 8;

// The tag follows the frame header and the side information, whose length depends on the
// MPEG version and the channel mode.
bool headerBefore(const std::uint8_t* data, std::size_t tag, std::size_t& frameStart) {
    // Four header bytes plus 32, 17 or 9 of side information.
    for (std::size_t offset : {36u, 21u, 13u}) {
        if (tag < offset) continue;
        const std::uint8_t* h = data + tag - offset;
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || (h[1] & 0x06) != 0x02) continue;  // layer III
        bool mpeg1 = (h[1] & 0x18) == 0x18;
        bool mono = (h[3] & 0xC0) == 0xC0;
        // 21 fits both MPEG-1 mono and MPEG-2 stereo, so the distance alone proves nothing: the
        // header found there must ask for the same one.
        std::size_t expected = mpeg1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
        if (expected != offset) continue;
        frameStart = tag - offset;
        return true;
    }
    return false;
}

}  // namespace

std::optional<XingTag> findXingTag(const std::uint8_t* data, std::size_t size) {
    // `at` is unsigned, so the break at 0 below has to come before the decrement, which would
    // wrap.
    for (std::size_t at = size >= 4 ? size - 4 : 0; size >= 4; --at) {
        bool named =
            std::memcmp(data + at, "Xing", 4) == 0 || std::memcmp(data + at, "Info", 4) == 0;
        XingTag tag;
        if (named && headerBefore(data, at, tag.frameStart) && at + 8 <= size) {
            std::uint32_t flags = be32(data + at + 4);
            std::size_t p = at + 8;
            if ((flags & kFramesFlag) && (flags & kBytesFlag) && p + 8 <= size) {
                tag.frames = be32(data + p);
                tag.bytes = be32(data + p + 4);
                p += 8;
                if (flags & kTocFlag) p += 100;
                if (flags & kQualityFlag) p += 4;
                // The encoder's extension: its name, then delay and padding 21 bytes on.
                if (p + 24 <= size && (std::memcmp(data + p, "LAME", 4) == 0 ||
                                       std::memcmp(data + p, "Lavf", 4) == 0 ||
                                       std::memcmp(data + p, "Lavc", 4) == 0)) {
                    // Two 12-bit numbers share these three bytes: 0x240480 gives a start padding
                    // of 0x240 = 576 and an end padding of 0x480 = 1152.
                    std::uint32_t v = std::uint32_t(data[p + 21]) << 16 |
                                      std::uint32_t(data[p + 22]) << 8 | data[p + 23];
                    tag.hasEncoderDelay = true;
                    tag.encoderName = p;
                    tag.startPadding = v >> 12;
                    tag.endPadding = v & 0xFFF;
                }
                return tag;
            }
        }
        if (at == 0) break;
    }
    return std::nullopt;
}

}  // namespace mpeg
