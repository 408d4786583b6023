/*
 * Searches a buffer backwards for the tag's name, then checks the frame header before it and
 * decodes the big-endian fields and table. A candidate that fails moves the search one byte
 * earlier, so the last acceptable tag wins.
 */
#include "VbriTag.h"

#include <cstring>

#include "MpegFrameWalk.h"

namespace mpeg {
namespace {

std::uint32_t be(const std::uint8_t* p, unsigned bytes) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The tag sits 32 bytes after the frame header, whatever the version and channels.
constexpr std::size_t kTagOffset = 36;
constexpr std::size_t kFixedSize = 26;  // name to frames-per-entry

std::vector<std::uint64_t> tableOf(const std::uint8_t* t, std::size_t room, unsigned entries,
                                   unsigned scale, unsigned entrySize) {
    // A refused table comes back empty; the tag's counts still stand.
    if (entrySize == 0 || entrySize > 4 || scale == 0 || std::size_t(entries) * entrySize > room)
        return {};
    std::vector<std::uint64_t> table(entries);
    // Entry bytes 01 2C with scale 2 give 300 * 2 = 600, widened first because a 4-byte entry's
    // product can pass 32 bits.
    for (unsigned i = 0; i < entries; ++i)
        table[i] = std::uint64_t(be(t + std::size_t(i) * entrySize, entrySize)) * scale;
    return table;
}

}  // namespace

std::optional<VbriTag> findVbriTag(const std::uint8_t* data, std::size_t size) {
    if (size < kTagOffset + kFixedSize) return std::nullopt;
    for (std::size_t at = size - kFixedSize;; --at) {
        const std::uint8_t* p = data + at;
        if (std::memcmp(p, "VBRI", 4) == 0 && parseHeader(p - kTagOffset) && be(p + 4, 2) == 1) {
            VbriTag tag;
            tag.frameStart = at - kTagOffset;
            tag.bytes = be(p + 10, 4);
            tag.frames = be(p + 14, 4);
            tag.framesPerEntry = be(p + 24, 2);
            tag.scale = be(p + 20, 2);
            tag.entryBytes = tableOf(p + kFixedSize, size - at - kFixedSize, be(p + 18, 2),
                                     be(p + 20, 2), be(p + 22, 2));
            if (tag.frames != 0 && tag.bytes != 0) return tag;
        }
        // Checked before the decrement: one step lower, `p - kTagOffset` would point before
        // `data`. With 62 bytes, only offset 36 is tried.
        if (at == kTagOffset) break;
    }
    return std::nullopt;
}

}  // namespace mpeg
