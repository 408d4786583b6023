#include "OggStream.h"

#include <cstring>
#include <vector>

namespace ogg {

namespace {

// The packets a demuxer takes as the codec's headers, not handing them out.
int headerPacketsOf(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_VORBIS:
            return 3;  // identification, comment, setup
        case AV_CODEC_ID_OPUS:
            return 2;  // OpusHead, OpusTags
        default:
            return 0;
    }
}

// A first page of more packets than this is not read through to check it.
constexpr SInt64 kMostHeadPackets = 4096;

bool readPacket(AVFormatContext& format, int stream, AVPacket* packet) {
    for (;;) {
        av_packet_unref(packet);
        if (av_read_frame(&format, packet) < 0) return false;
        if (packet->stream_index == stream) return true;
    }
}

// What a packet read where the index expects packet `index` must be.
bool matches(const PageIndex& pages, const AVPacket& packet, SInt64 index) {
    return index < pages.packetCount() && UInt32(packet.size) == pages.packetSize(index) &&
           packet.pts != AV_NOPTS_VALUE;
}

struct Head {
    std::vector<SInt64> pts;  // of packets 0 to the first after the first page's end
    SInt64 durations = 0;     // of the packets before that one
    ffmpeg::StreamCookie trims;
};

// The packets from the first up to the first after the end of the first page with a
// granule position, read from the start.
std::optional<Head> readHead(AVFormatContext& format, int stream, const PageIndex& pages,
                             const Page& first) {
    Head head;
    ffmpeg::Packet packet(av_packet_alloc());
    if (!packet) return std::nullopt;
    for (SInt64 i = 0; i <= first.endPacket; ++i) {
        if (!readPacket(format, stream, packet.get()) || !matches(pages, *packet, i))
            return std::nullopt;
        head.pts.push_back(packet->pts);
        if (i < first.endPacket) head.durations += packet->duration;
        ffmpeg::noteTrim(head.trims, *packet, i);
    }
    av_packet_unref(packet.get());
    return head;
}

struct Tail {
    SInt64 lastPage = 0;             // the first packet the last page completes
    SInt64 endPts = AV_NOPTS_VALUE;  // after the last packet
    ffmpeg::StreamCookie trims;      // of the last page's packets
};

// The packets of the last pages, read from the page two before the last.
std::optional<Tail> readTail(AVFormatContext& format, int stream, const PageIndex& pages) {
    const std::vector<Page>& ends = pages.pages();
    size_t n = ends.size();
    // Time stamps after a jump start at the first page end; the last page needs them.
    SInt64 from = n >= 3 ? ends[n - 3].endPacket - 1 : 0;
    PageIndex::Location at = pages.locate(from);
    if (av_seek_frame(&format, -1, at.offset, AVSEEK_FLAG_BYTE) < 0) return std::nullopt;
    ffmpeg::Packet packet(av_packet_alloc());
    if (!packet) return std::nullopt;
    Tail tail;
    tail.lastPage = n >= 2 ? ends[n - 2].endPacket : 0;
    SInt64 index = from - at.before;
    for (; readPacket(format, stream, packet.get()); ++index) {
        if (!matches(pages, *packet, index)) return std::nullopt;
        if (index >= tail.lastPage) ffmpeg::noteTrim(tail.trims, *packet, index);
        tail.endPts = packet->pts + packet->duration;
    }
    if (index != pages.packetCount()) return std::nullopt;
    return tail;
}

std::optional<Timeline> timelineOf(AVCodecID codec, const Head& head, const Page& first,
                                   const ffmpeg::StreamCookie& cookie) {
    Timeline t;
    t.granuleToPts = head.pts.back() - first.granule;
    if (codec == AV_CODEC_ID_VORBIS) {
        if (head.pts.size() < 2) return std::nullopt;
        t.startPacketSilent = true;  // the decoder's first packet only primes its overlap
        t.firstOutputPts = head.pts[1];
    } else {
        const auto& trims = head.trims.trims;
        UInt32 skip = !trims.empty() && trims.front().packet == 0 ? trims.front().skipStart : 0;
        t.firstOutputPts = head.pts[0] + skip;
        t.startSkip = UInt32(std::max(0, cookie.initialPadding));  // dropped again mid-stream
    }
    return t;
}

}  // namespace

std::optional<Stream> indexStream(AVFormatContext& format, int stream, const ReadExactly& read,
                                  SInt64 size, ffmpeg::StreamCookie& cookie) {
    const AVStream& st = *format.streams[stream];
    const AVCodecParameters& p = *st.codecpar;
    int headers = headerPacketsOf(p.codec_id);
    if (headers == 0 || std::strcmp(format.iformat->name, "ogg") != 0 || st.time_base.num != 1 ||
        st.time_base.den != p.sample_rate || size <= 0)
        return std::nullopt;
    std::optional<PageIndex> pages = PageIndex::scan(read, size, headers);
    if (!pages) return std::nullopt;
    const Page* first = nullptr;
    for (const Page& page : pages->pages()) {
        if (page.granule >= 0) {
            first = &page;
            break;
        }
    }
    if (!first || first->endPacket >= pages->packetCount() || first->endPacket > kMostHeadPackets)
        return std::nullopt;
    std::optional<Head> head = readHead(format, stream, *pages, *first);
    // The durations the demuxer gives must add up to what the granule positions say.
    if (!head || head->pts.back() != head->pts.front() + head->durations) return std::nullopt;
    std::optional<Timeline> timeline = timelineOf(p.codec_id, *head, *first, cookie);
    if (!timeline || !pages->setTimeline(*timeline)) return std::nullopt;
    std::optional<Tail> tail = readTail(format, stream, *pages);
    const Page& last = pages->pages().back();
    if (!tail || last.granule < 0 || tail->endPts != last.granule + timeline->granuleToPts)
        return std::nullopt;
    for (const ffmpeg::PacketTrim& trim : head->trims.trims)
        if (trim.packet < tail->lastPage) cookie.trims.push_back(trim);
    cookie.trims.insert(cookie.trims.end(), tail->trims.trims.begin(), tail->trims.trims.end());
    Stream out{std::move(*pages), tail->endPts - head->pts.front(),
               tail->endPts - timeline->firstOutputPts};
    return out;
}

OSStatus translate(const Stream& stream, AudioFilePropertyID id, AudioFramePacketTranslation& t) {
    const PageIndex& pages = stream.pages;
    if (id == kAudioFilePropertyPacketToFrame) {
        if (t.mPacket < 0 || t.mPacket > pages.packetCount())
            return kAudioFileInvalidPacketOffsetError;
        std::optional<SInt64> frame = t.mPacket == pages.packetCount()
                                          ? std::optional<SInt64>(stream.outputFrames)
                                          : pages.startFrame(t.mPacket);
        if (!frame) return kAudioFileInvalidPacketOffsetError;
        t.mFrame = *frame;
        return noErr;
    }
    if (t.mFrame < 0) return kAudioFileInvalidPacketOffsetError;
    StartPoint start = pages.startBefore(t.mFrame);
    t.mPacket = start.packet;
    t.mFrameOffsetInPacket = UInt32(std::min<SInt64>(t.mFrame - start.frame, UINT32_MAX));
    return noErr;
}

}  // namespace ogg
