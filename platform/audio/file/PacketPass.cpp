#include <climits>
#include <cstring>
#include <vector>

#include "file/Indexer.h"

namespace audiofile {

namespace {

// Linear PCM: the demuxer's packets only mark byte ranges, joined where they touch.
OSStatus notePcm(OpaqueAudioFileID& file, const AVPacket& packet, SInt64& bytes) {
    if (packet.pos < 0) return kAudioFileUnsupportedDataFormatError;
    auto& segments = file.segments;
    if (!segments.empty() && segments.back().position + segments.back().size == packet.pos) {
        segments.back().size += packet.size;
    } else {
        segments.push_back({packet.pos, bytes, packet.size});
    }
    bytes += packet.size;
    return noErr;
}

// Vorbis in Ogg: where a page starts on a packet whose block overlaps one of the other
// size, the demuxer's packet durations miss part of what the decoder puts out; the time
// stamps (the pages' granule positions) say where the output goes. A decode from the
// start puts out from the second packet's time stamp (the first only primes the decoder)
// to the end of the last packet. -1 where time stamps are missing or start again (chained
// streams: the durations are taken then).
SInt64 vorbisOutputFrames(const OpaqueAudioFileID& file, const AVStream& stream) {
    const std::vector<PacketInfo>& p = file.packets;
    if (p.size() < 2 || p[0].dts == AV_NOPTS_VALUE) return -1;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].dts == AV_NOPTS_VALUE || p[i].dts < p[i - 1].dts) return -1;
    AVRational rate{1, stream.codecpar->sample_rate};
    SInt64 start = rescale(p[1].dts, stream.time_base, rate);
    SInt64 end = rescale(p.back().dts, stream.time_base, rate) + p.back().frames;
    return end > start ? end - start : -1;
}

}  // namespace

OSStatus indexEveryPacket(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    AVStream* stream = d.format->streams[d.stream];
    AVPacket* packet = file.packet.get();
    SInt64 pcmBytes = 0;
    SInt64 index = 0;
    for (;; av_packet_unref(packet)) {
        int result = av_read_frame(d.format.get(), packet);
        if (result == AVERROR_EOF) break;
        if (result < 0) {
            if (d.readStatus != noErr) return d.readStatus;
            file.damaged = true;
            break;
        }
        if (packet->stream_index != d.stream) continue;
        if (file.pcm) {  // frames are the packets; the demuxer's only mark byte ranges
            if (OSStatus status = notePcm(file, *packet, pcmBytes)) {
                av_packet_unref(packet);
                return status;
            }
            continue;
        }
        ffmpeg::noteTrim(cookie, *packet, index++);
        auto frames = av_rescale_q(packet->duration, stream->time_base,
                                   AVRational{1, stream->codecpar->sample_rate});
        // A duration past 32 bits is a negative one wrapped (a trim larger than the packet).
        if (frames < 0 || frames > INT32_MAX) frames = 0;
        file.packets.push_back({static_cast<UInt32>(packet->size), static_cast<UInt32>(frames),
                                packet->pos, packet->dts});
        file.maxPacketSize = std::max(file.maxPacketSize, static_cast<UInt32>(packet->size));
    }
    // Fewer packets than an MPEG-4 index lists (its frame count counts packets there):
    // the file was cut short.
    bool mpeg4 = std::strstr(file.inputFormat->name, "mp4") != nullptr;
    if (mpeg4 && !file.pcm && stream->nb_frames > 0 && index < stream->nb_frames)
        file.damaged = true;
    if (file.pcm) {
        file.maxPacketSize = file.description.mBytesPerPacket;
        file.packetCount = pcmBytes / file.description.mBytesPerPacket;
    } else {
        file.packetCount = static_cast<SInt64>(file.packets.size());
        noteFrames(file, cookie);
        if (cookie.codec == AV_CODEC_ID_VORBIS && std::strcmp(file.inputFormat->name, "ogg") == 0)
            file.decodedFrames = vorbisOutputFrames(file, *stream);
    }
    return noErr;
}

}  // namespace audiofile
