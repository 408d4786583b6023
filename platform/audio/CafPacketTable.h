#pragma once
// The packets of a CAF file whose packets vary in size, from its packet table ('pakt'
// chunk) as the demuxer keeps it: where each starts in the data chunk and the frame it
// starts at.
#include <cstdint>
#include <vector>

struct AVStream;

namespace caf {

struct TablePacket {
    std::uint32_t size;  // 0 for the last one: the table says where packets start, not end
    std::uint32_t frames;
    std::int64_t position;  // in the stream
    std::int64_t frame;
};

// Empty when the table is missing, out of order, or does not add up to the stream's length.
std::vector<TablePacket> packetsOf(const AVStream& stream, std::int64_t dataStart);

}  // namespace caf
