#pragma once
// The VBRI tag some MP3 encoders put in the stream's first frame: the stream's own frame
// and byte counts, and a table of the bytes that each run of frames takes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mpeg {

struct VbriTag {
    std::size_t frameStart = 0;  // of the frame that carries the tag, in the bytes given
    std::uint32_t frames = 0;    // the frames after it
    std::uint32_t bytes = 0;     // of the stream from that frame on
    std::uint32_t framesPerEntry = 0;
    std::uint32_t scale = 0;                // entries above 1 are rounded
    std::vector<std::uint64_t> entryBytes;  // each entry's bytes, scale applied
};

// The last frame in `data` that carries a version 1 tag with both counts, if any; a
// table that does not fit in `data` is left empty.
std::optional<VbriTag> findVbriTag(const std::uint8_t* data, std::size_t size);

}  // namespace mpeg
