/*
 * Turns the demuxer's index into a list of packets with sizes and lengths, taking each from the
 * distance to the next entry. One inconsistent entry discards the whole list.
 */
#include "CafPacketTable.h"

#include "FFmpegSupport.h"

namespace caf {

std::vector<TablePacket> packetsOf(const AVStream& stream, std::int64_t dataStart) {
    auto& s = const_cast<AVStream&>(stream);  // the index getters take no const stream
    int count = avformat_index_get_entries_count(&s);
    // The demuxer keeps positions from the start of the data and time stamps in frames.
    if (count <= 0 || stream.time_base.num != 1 ||
        stream.time_base.den != stream.codecpar->sample_rate || stream.duration <= 0)
        return {};
    std::vector<TablePacket> packets;
    packets.reserve(static_cast<std::size_t>(count));
    const AVIndexEntry* e = avformat_index_get_entry(&s, 0);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* next = i + 1 < count ? avformat_index_get_entry(&s, i + 1) : nullptr;
        std::int64_t end = next ? next->timestamp : stream.duration;
        if (!e || (next && next->pos <= e->pos) || end <= e->timestamp ||
            end - e->timestamp > UINT32_MAX || (next && next->pos - e->pos > UINT32_MAX))
            return {};
        // With data at 100, entries at bytes 0 and 300 and frames 0 and 1024, and a duration of
        // 1500, the packets are 300 bytes with 1024 frames at 100, then size 0 with 476 frames at
        // 400.
        packets.push_back({next ? static_cast<std::uint32_t>(next->pos - e->pos) : 0,
                           static_cast<std::uint32_t>(end - e->timestamp), dataStart + e->pos,
                           e->timestamp});
        e = next;
    }
    return packets;
}

}  // namespace caf
