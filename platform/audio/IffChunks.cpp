#include "IffChunks.h"

#include <cstring>

namespace iff {

namespace {

// Where the chunks start, how their sizes are written, and the audio data's chunk.
struct ChunkLayout {
    SInt64 first;   // the first chunk's header
    int sizeBytes;  // 4 or 8
    bool bigEndian;
    const char* audio;  // its id
};

std::optional<ChunkLayout> layoutOf(const std::uint8_t* h) {
    if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0)
        return ChunkLayout{12, 4, false, "data"};
    if (std::memcmp(h, "FORM", 4) == 0 &&
        (std::memcmp(h + 8, "AIFF", 4) == 0 || std::memcmp(h + 8, "AIFC", 4) == 0))
        return ChunkLayout{12, 4, true, "SSND"};
    if (std::memcmp(h, "caff", 4) == 0) return ChunkLayout{8, 8, true, "data"};
    return std::nullopt;
}

// A walk reads this many headers at most; the rest is left as it is.
constexpr int kMostChunks = 4096;

}  // namespace

SInt64 overrunningChunk(const ogg::ReadExactly& read, SInt64 size) {
    std::uint8_t h[12];
    if (size < SInt64(sizeof h) || !read(0, sizeof h, h)) return -1;
    std::optional<ChunkLayout> layout = layoutOf(h);
    if (!layout) return -1;
    SInt64 at = layout->first;
    int header = 4 + layout->sizeBytes;
    for (int i = 0; i < kMostChunks && at + header <= size; ++i) {
        if (!read(at, UInt32(header), h)) return -1;
        std::uint64_t claimed = 0;
        for (int b = 0; b < layout->sizeBytes; ++b) {
            int byte = layout->bigEndian ? 4 + b : 4 + layout->sizeBytes - 1 - b;
            claimed = claimed << 8 | h[byte];
        }
        bool audio = std::memcmp(h, layout->audio, 4) == 0;
        if (claimed > std::uint64_t(size - at - header)) return audio ? -1 : at;
        at += header + SInt64(claimed);
        if (layout->sizeBytes == 4) at += SInt64(claimed & 1);  // IFF chunks are even
    }
    return -1;
}

}  // namespace iff
