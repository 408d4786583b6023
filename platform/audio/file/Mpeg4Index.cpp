// The packets of an MPEG-4 file from its sample table, without reading them: sizes,
// positions and time stamps; the trims from its first and last packets, which are the only
// ones the container trims. It does not fit where the table is not complete and in order
// (or lists more than the stream holds); the packets are then counted one by one.
#include <algorithm>
#include <cstring>

#include "file/Indexer.h"

namespace audiofile {

namespace {

SInt64 lastPacketEnd(const AVStream& stream) {
    if (stream.duration == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return (stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time) + stream.duration;
}

bool isMpeg4(const OpaqueAudioFileID& file, const Demuxer&) {
    return !file.pcm && std::strstr(file.inputFormat->name, "mp4") != nullptr;
}

bool indexFromSampleTable(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    AVStream* stream = d.format->streams[d.stream];
    int count = avformat_index_get_entries_count(stream);
    if (count <= 0 || stream->nb_frames != count) return false;
    // Packets of a byte at least, each inside the stream (not cut short), before any is
    // noted.
    SInt64 size = file.sizeProc(file.client);
    if (count > size) return false;
    AVRational rate{1, stream->codecpar->sample_rate};
    // Time stamps in frames already, as mostly: no rescaling a value per packet.
    bool inFrames = stream->time_base.num == 1 && stream->time_base.den == rate.den;
    file.packets.resize(static_cast<size_t>(count));
    UInt32 largest = 0;
    SInt64 before = -1;  // the position of the packet before: positions rise
    const AVIndexEntry* e = avformat_index_get_entry(stream, 0);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* next =
            i + 1 < count ? avformat_index_get_entry(stream, i + 1) : nullptr;
        if (!e || e->size <= 0 || e->pos <= before || e->pos + e->size > size) return false;
        // The last one lasts to the end of the stream.
        SInt64 end = next ? next->timestamp : lastPacketEnd(*stream);
        if (end == AV_NOPTS_VALUE) return false;
        SInt64 frames =
            inFrames ? end - e->timestamp : rescale(end - e->timestamp, stream->time_base, rate);
        auto bytes = static_cast<UInt32>(e->size);
        file.packets[static_cast<size_t>(i)] = {
            bytes, static_cast<UInt32>(std::max<SInt64>(0, frames)), e->pos, e->timestamp};
        largest = std::max(largest, bytes);
        before = e->pos;
        e = next;
    }
    file.maxPacketSize = largest;
    return noteTableTrims(file, d, cookie);
}

// The trims the demuxer marks on the first and last packets of a stream indexed from its

}  // namespace

const Indexer kSampleTableIndexer{isMpeg4, indexFromSampleTable, true, Indexer::Reader::indexers};

}  // namespace audiofile
