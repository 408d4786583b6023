// The packets of an MP3 stream with an Xing, Info or VBRI header, without reading them:
// the count and the trims from the header, each packet's time stamp from its number, the
// largest frame layer III allows at this rate. The header must describe the stream as it
// is (its byte count to the end) and the demuxer's first trim must be the one it implies;
// else it does not fit and the packets are counted one by one. Positions wait for the
// first seek (Mp3Positions).
#include <algorithm>
#include <cstring>
#include <optional>

#include "MpegAudioTag.h"
#include "MpegFrameWalk.h"
#include "VbriTag.h"
#include "file/Indexer.h"

namespace audiofile {

namespace {

// The trims a demuxer marks on the packets of an MP3 stream with the encoder's delay and
// padding: the delay and the decoder's own delay off the first packet, the padding off
// the last ones.
std::vector<ffmpeg::PacketTrim> mp3Trims(const mpeg::XingTag& tag, SInt64 count, SInt64 perFrame) {
    std::vector<ffmpeg::PacketTrim> trims;
    if (!tag.hasEncoderDelay) return trims;
    constexpr SInt64 kDecoderDelay = 528 + 1;
    trims.push_back({0, static_cast<std::uint32_t>(tag.startPadding + kDecoderDelay), 0, false});
    SInt64 firstDiscarded = count * perFrame - tag.endPadding + kDecoderDelay;
    SInt64 from = std::max<SInt64>(0, firstDiscarded / perFrame - 1);
    for (SInt64 i = from; i < count; ++i) {
        SInt64 end = (i + 1) * perFrame;
        if (end < firstDiscarded) continue;
        auto discard = static_cast<std::uint32_t>(std::min(end - firstDiscarded, perFrame));
        if (discard == 0) continue;
        if (i == 0) {
            trims.front().discardEnd = discard;
        } else {
            trims.push_back({i, 0, discard, false});
        }
    }
    return trims;
}

// What the header in an MP3 stream's first frame says of the frames after it: an Xing or
// Info header's counts and the trims its encoder delay and padding imply, or a VBRI
// header's counts (which the demuxer trims nothing for).
struct HeaderCount {
    std::size_t frameStart = 0;
    SInt64 frames = 0;
    SInt64 bytes = 0;
    std::vector<ffmpeg::PacketTrim> trims;
    SInt64 framesPerEntry = 0;  // a VBRI table's
    std::vector<std::uint64_t> entryBytes;
};

std::optional<HeaderCount> countFromHeader(const std::vector<std::uint8_t>& bytes,
                                           SInt64 perFrame) {
    if (auto xing = mpeg::findXingTag(bytes.data(), bytes.size())) {
        return HeaderCount{xing->frameStart,
                           xing->frames,
                           xing->bytes,
                           mp3Trims(*xing, xing->frames, perFrame),
                           0,
                           {}};
    }
    if (auto vbri = mpeg::findVbriTag(bytes.data(), bytes.size())) {
        // Rounded entries give no frame's exact position.
        if (vbri->scale != 1) vbri->entryBytes.clear();
        return HeaderCount{vbri->frameStart,     vbri->frames,
                           vbri->bytes,          {},
                           vbri->framesPerEntry, std::move(vbri->entryBytes)};
    }
    return std::nullopt;
}

// Where every framesPerEntry-th frame starts, from a VBRI table whose entries count the
// bytes of the frames after the header's frame and add up to the stream's own length.
void noteAnchors(OpaqueAudioFileID& file, const HeaderCount& header, SInt64 first, SInt64 size) {
    const auto& entries = header.entryBytes;
    SInt64 per = header.framesPerEntry;
    if (entries.empty() || per <= 0 || SInt64(entries.size()) * per < header.frames ||
        SInt64(entries.size() - 1) * per >= header.frames)
        return;
    std::vector<SInt64> anchors;
    anchors.reserve(entries.size());
    SInt64 at = first;
    for (std::uint64_t bytes : entries) {
        anchors.push_back(at);
        at += static_cast<SInt64>(bytes);
    }
    if (at != size) return;
    file.headerPositions.anchors = std::move(anchors);
    file.headerPositions.packetsPerAnchor = per;
}

// How far before the first frame a header's frame may start.
constexpr SInt64 kXingWindow = 4096;

bool isMp3(const OpaqueAudioFileID& file, const Demuxer& d) {
    const AVCodecParameters& p = *d.audio().codecpar;
    return file.description.mFormatID == kAudioFormatMPEGLayer3 && p.codec_id == AV_CODEC_ID_MP3 &&
           std::strcmp(file.inputFormat->name, "mp3") == 0 && p.frame_size > 0 && p.sample_rate > 0;
}

bool indexFromMpegHeader(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    AVStream* stream = d.format->streams[d.stream];
    const AVCodecParameters& p = *stream->codecpar;
    SInt64 first = -1;
    ffmpeg::StreamCookie marked = cookie;
    if (!firstPacket(file, d, [&](const AVPacket& packet) {
            first = packet.pos;
            ffmpeg::noteTrim(marked, packet, 0);
            return first > 0;
        }))
        return false;
    // The header's frame, and the first frame's header after it.
    SInt64 from = std::max<SInt64>(0, first - kXingWindow);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(first - from + 4));
    if (readFully(file, from, static_cast<UInt32>(bytes.size()), bytes.data()) != noErr)
        return false;
    std::uint8_t firstHeader[4];
    std::memcpy(firstHeader, bytes.data() + (first - from), 4);
    bytes.resize(bytes.size() - 4);
    SInt64 perFrame = p.frame_size;
    auto header = countFromHeader(bytes, perFrame);
    SInt64 size = file.sizeProc(file.client);
    if (!header || header->frames == 0 || from + SInt64(header->frameStart) + header->bytes != size)
        return false;
    SInt64 count = header->frames;
    // No more frames than the bytes after the first can hold, before any is noted.
    auto shape = mpeg::parseHeader(firstHeader);
    if (!shape || count > (size - first) / SInt64(mpeg::shortestFrame(*shape)) + 1) return false;
    auto firstTrim = [](const std::vector<ffmpeg::PacketTrim>& t) {
        return t.empty() || t.front().packet != 0 ? 0u : t.front().skipStart;
    };
    if (firstTrim(header->trims) != firstTrim(marked.trims)) return false;
    AVRational rate{1, p.sample_rate};
    file.packets.reserve(static_cast<size_t>(count));
    for (SInt64 i = 0; i < count; ++i) {
        file.packets.push_back(
            {0, static_cast<UInt32>(perFrame), -1, rescale(i * perFrame, rate, stream->time_base)});
    }
    cookie.trims = std::move(header->trims);
    file.packetCount = count;
    // 320 kbit/s is layer III's highest rate; MPEG-2 and 2.5 halve both rate and frame.
    file.maxPacketSize = static_cast<UInt32>(
        (p.sample_rate >= 32000 ? 144 * 320000 : 72 * 160000) / p.sample_rate + 1);
    noteFrames(file, cookie);
    file.seekable = true;
    file.positionsLater = true;
    HeaderPositions& positions = file.headerPositions;
    positions.firstFrame = positions.walkedTo = first;
    positions.frameShape = mpeg::shapeOf(firstHeader);
    positions.constantRate = mpeg::CbrFramePositions::of(firstHeader, count, size - first);
    file.sizeAtOpen = size;
    noteAnchors(file, *header, first, size);
    return true;
}

}  // namespace

const Indexer kMp3HeaderIndexer{isMp3, indexFromMpegHeader, true, Indexer::Reader::fresh};

}  // namespace audiofile
