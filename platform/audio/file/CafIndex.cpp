// The packets of a CAF file from its packet table, without reading them: sizes, positions
// and time stamps; the last packet's size (the table holds where packets start) from the
// packet itself, and the trims as for an MPEG-4 file. It does not fit where there is no
// table or it does not describe the stream (a packet past its end); the packets are then
// counted one by one.
#include <algorithm>
#include <cstring>

#include "AlacPacket.h"
#include "CafPacketTable.h"
#include "file/Indexer.h"

namespace audiofile {

namespace {

bool isCompressedCaf(const OpaqueAudioFileID& file, const Demuxer&) {
    return !file.pcm && std::strcmp(file.inputFormat->name, "caf") == 0;
}

bool indexFromPacketTable(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    SInt64 dataStart = -1;
    if (!firstPacket(file, d, [&](const AVPacket& packet) {
            dataStart = packet.pos;
            return dataStart > 0;
        }))
        return false;
    AVStream* stream = d.format->streams[d.stream];
    // Packets of a byte at least, after the data's start, before any is noted.
    if (avformat_index_get_entries_count(stream) > demuxedSize(file) - dataStart) return false;
    std::vector<caf::TablePacket> table = caf::packetsOf(*stream, dataStart);
    if (table.empty() || table.front().position != dataStart) return false;
    file.packets.reserve(table.size());
    for (const caf::TablePacket& t : table) {
        file.packets.push_back({t.size, t.frames, t.position, t.frame});
        file.maxPacketSize = std::max(file.maxPacketSize, t.size);
    }
    PacketInfo& last = file.packets.back();
    if (av_seek_frame(d.format.get(), d.stream, last.dts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) <
            0 ||
        !firstPacket(file, d, [&](const AVPacket& packet) {
            last.size = static_cast<UInt32>(packet.size);
            // A table that counts the last packet as full: the packet says what it holds.
            if (stream->codecpar->codec_id == AV_CODEC_ID_ALAC) {
                if (auto frames = alac::partialFrames(packet.data, std::size_t(packet.size)))
                    last.frames = std::min(last.frames, *frames);
            }
            return packet.pos == last.position && packet.size > 0;
        }))
        return false;
    file.maxPacketSize = std::max(file.maxPacketSize, last.size);
    if (last.position + last.size > demuxedSize(file)) return false;  // cut short
    if (av_seek_frame(d.format.get(), d.stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    file.seekByTime = true;
    return noteTableTrims(file, d, cookie);
}

}  // namespace

const Indexer kPacketTableIndexer{isCompressedCaf, indexFromPacketTable, true,
                                  Indexer::Reader::indexers};

}  // namespace audiofile
