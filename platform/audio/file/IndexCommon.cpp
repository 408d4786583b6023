#include <algorithm>

#include "file/Indexer.h"

namespace audiofile {

namespace {

// A layer III frame may take its first bits from the bit reservoir, up to 511 bytes
// (255 in MPEG-2 and 2.5) of the frames before it, and its first granule overlaps the last
// one before it: a decoder sent to a frame starts as many frames back as the smallest
// frames of a low-rate VBR stream need to hold the reservoir, plus the overlap.
UInt32 mp3Preroll(const AudioStreamBasicDescription& d) {
    bool mpeg1 = d.mFramesPerPacket == 1152;
    return (mpeg1 ? 10 : 40) * d.mFramesPerPacket;
}

// The packet whose bytes start at `position`, among packets in rising positions.
SInt64 packetAt(const OpaqueAudioFileID& file, SInt64 position) {
    auto at = std::lower_bound(file.packets.begin(), file.packets.end(), position,
                               [](const PacketInfo& p, SInt64 pos) { return p.position < pos; });
    if (at == file.packets.end() || at->position != position) return -1;
    return at - file.packets.begin();
}

// Notes the trims of the packets read from here, while they are within [from, to).
bool noteTrimsFrom(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie, SInt64 from,
                   SInt64 to) {
    AVPacket* packet = file.packet.get();
    for (;; av_packet_unref(packet)) {
        int result = av_read_frame(d.format.get(), packet);
        if (result == AVERROR_EOF) return true;
        if (result < 0) return false;
        if (packet->stream_index != d.stream) continue;
        SInt64 index = packetAt(file, packet->pos);
        if (index < 0) {
            av_packet_unref(packet);
            return false;
        }
        if (index >= to) {
            av_packet_unref(packet);
            return true;
        }
        if (index >= from) ffmpeg::noteTrim(cookie, *packet, index);
    }
}

// Only the first and last packets of a table's stream carry trims.
constexpr SInt64 kTrimmedPackets = 16;

}  // namespace

void noteFrames(OpaqueAudioFileID& file, const ffmpeg::StreamCookie& cookie) {
    file.firstFrames.resize(file.packets.size() + 1);
    auto trim = cookie.trims.begin();
    SInt64 frame = 0;
    bool rising = true;
    for (size_t i = 0; i < file.packets.size(); ++i) {
        file.firstFrames[i] = frame;
        SInt64 heard = file.packets[i].frames;
        while (trim != cookie.trims.end() && trim->packet < SInt64(i)) ++trim;
        if (trim != cookie.trims.end() && trim->packet == SInt64(i)) {
            heard = trim->discard ? 0 : heard - trim->skipStart - trim->discardEnd;
        }
        frame += std::max<SInt64>(0, heard);
        if (file.packets[i].position < 0 ||
            (i > 0 && file.packets[i].position <= file.packets[i - 1].position))
            rising = false;
    }
    file.firstFrames.back() = frame;
    // The Opus decoder drops the stream's pre-skip whenever it starts, mid-stream too.
    if (cookie.codec == AV_CODEC_ID_OPUS)
        file.decoderStartSkip = static_cast<UInt32>(std::max(0, cookie.initialPadding));
    // Vorbis puts out less than its packets' durations where blocks change size: no table
    // of ours says where its packets' output starts, so it is decoded from the start.
    file.framesKnown = cookie.codec != AV_CODEC_ID_VORBIS;
    file.seekable = rising && !file.packets.empty();
    file.seekPreroll = static_cast<UInt32>(std::max(0, cookie.seekPreroll));
    if (cookie.codec == AV_CODEC_ID_MP3) file.seekPreroll = mp3Preroll(file.description);
}

bool noteTableTrims(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    auto n = static_cast<SInt64>(file.packets.size());
    if (!noteTrimsFrom(file, d, cookie, 0, std::min(n, kTrimmedPackets))) return false;
    if (n > kTrimmedPackets) {
        const PacketInfo& tail = file.packets[static_cast<size_t>(n - kTrimmedPackets)];
        if (av_seek_frame(d.format.get(), d.stream, tail.dts,
                          AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
            return false;
        if (!noteTrimsFrom(file, d, cookie, std::max(kTrimmedPackets, n - kTrimmedPackets), n))
            return false;
    }
    std::sort(cookie.trims.begin(), cookie.trims.end(),
              [](const ffmpeg::PacketTrim& a, const ffmpeg::PacketTrim& b) {
                  return a.packet < b.packet;
              });
    cookie.trims.erase(std::unique(cookie.trims.begin(), cookie.trims.end(),
                                   [](const ffmpeg::PacketTrim& a, const ffmpeg::PacketTrim& b) {
                                       return a.packet == b.packet;
                                   }),
                       cookie.trims.end());
    file.packetCount = n;
    noteFrames(file, cookie);
    return true;
}

SInt64 rescale(SInt64 value, AVRational from, AVRational to) {
    if (from.num == 1 && to.num == 1 && from.den > 0 && to.den > 0) {
        if (from.den == to.den) return value;
        if (to.den % from.den == 0) return value * (to.den / from.den);
    }
    return av_rescale_q(value, from, to);
}

}  // namespace audiofile
