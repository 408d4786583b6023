// The audio-file service on libavformat. Opening indexes the packets with exact counts:
// from what the container already says where it says enough (PCM header sizes, MPEG-4
// and CAF packet tables, FLAC STREAMINFO, an MP3's Xing/Info/VBRI header, Ogg page
// headers), else by one pass over every packet. A demuxer then serves the packets in
// order and seeks by the index. Linear PCM is read straight from its byte ranges.
#include "audio/AudioFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "AlacPacket.h"
#include "CafPacketTable.h"
#include "CbrFramePositions.h"
#include "FFmpegSupport.h"
#include "MpegAudioTag.h"
#include "MpegFrameWalk.h"
#include "OggStream.h"
#include "StreamCookie.h"
#include "VbriTag.h"
#include "audio/AudioFormat.h"

namespace {

constexpr int kIOBufferSize = 32768;

struct PacketInfo {
    UInt32 size;
    UInt32 frames;
    SInt64 position;  // of the packet's bytes in the stream, as the demuxer reports it
    SInt64 dts;
};

// Forward jumps shorter than this read the packets in between; longer ones seek.
constexpr SInt64 kLinearReadLimit = 32;

// A run of PCM bytes in the stream; firstByte counts from the start of the audio data.
struct PcmSegment {
    SInt64 position;
    SInt64 firstByte;
    SInt64 size;
};

}  // namespace

struct OpaqueAudioFileID {
    // One demuxer over the callbacks; it remembers where libavformat reads next.
    struct Demuxer {
        OpaqueAudioFileID* file = nullptr;
        SInt64 position = 0;
        OSStatus readStatus = noErr;  // the callback's failure, reported as is
        ffmpeg::IOContext io;
        ffmpeg::FormatContext format;
        int stream = -1;
    };

    void* client = nullptr;
    AudioFile_ReadProc readProc = nullptr;
    AudioFile_GetSizeProc sizeProc = nullptr;

    const AVInputFormat* inputFormat = nullptr;
    AudioStreamBasicDescription description{};
    std::vector<std::uint8_t> cookie;
    bool pcm = false;
    SInt64 packetCount = 0;
    UInt32 maxPacketSize = 0;
    bool damaged = false;  // the index pass ended on broken data, not at the end

    std::vector<PacketInfo> packets;   // compressed
    std::vector<SInt64> firstFrames;   // compressed: where each packet's output starts
    std::vector<PcmSegment> segments;  // linear PCM
    bool seekable = false;             // packets have distinct, rising positions
    bool seekByTime = false;           // and yet the demuxer is sent by time stamp
    bool positionsLater = false;       // counted from a header; one pass finds positions
    SInt64 sizeAtOpen = -1;            // of a stream counted from its header
    SInt64 positionsKnown = 0;         // of packets counted from a header
    SInt64 firstFrame = -1;            // of packet 0, counted from a header
    SInt64 walkedTo = -1;              // where packet positionsKnown starts
    std::optional<mpeg::CbrFramePositions> constantRate;  // the positions computed
    mpeg::StreamShape frameShape{};                       // what every frame's header shares
    std::vector<SInt64> anchors;  // of every packetsPerAnchor-th packet, from a table
    SInt64 packetsPerAnchor = 0;
    bool framesKnown = false;     // firstFrames is what a decoder puts out
    UInt32 decoderStartSkip = 0;  // dropped by a decoder begun past packet 0
    UInt32 seekPreroll = 0;
    std::unique_ptr<ogg::Stream> ogg;  // Ogg counted from its page headers

    std::unique_ptr<Demuxer> reader;
    SInt64 nextPacket = 0;
    ffmpeg::Packet packet{av_packet_alloc()};
    bool held = false;  // `packet` is packet nextPacket, read but not handed out

    std::mutex readMutex;  // one read at a time: the reading demuxer is not shared
    std::atomic<int> holds{1};
    AudioFile_ReleaseProc releaseProc = nullptr;
    void* releaseData = nullptr;
};

namespace {

using Demuxer = OpaqueAudioFileID::Demuxer;
using ffmpeg::noteTrim;

int readFromClient(void* opaque, std::uint8_t* buffer, int size) {
    auto& d = *static_cast<Demuxer*>(opaque);
    UInt32 actual = 0;
    OSStatus status =
        d.file->readProc(d.file->client, d.position, static_cast<UInt32>(size), buffer, &actual);
    if (status != noErr) {
        d.readStatus = status;
        return AVERROR(EIO);
    }
    if (actual == 0) return AVERROR_EOF;
    actual = std::min<UInt32>(actual, static_cast<UInt32>(size));
    d.position += actual;
    return static_cast<int>(actual);
}

int64_t seekInClient(void* opaque, int64_t offset, int whence) {
    auto& d = *static_cast<Demuxer*>(opaque);
    whence &= ~AVSEEK_FORCE;
    SInt64 size = d.file->sizeProc ? d.file->sizeProc(d.file->client) : -1;
    SInt64 target;
    switch (whence) {
        case AVSEEK_SIZE:
            return size > 0 ? size : AVERROR(ENOSYS);
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = d.position + offset;
            break;
        case SEEK_END:
            if (size < 0) return AVERROR(ENOSYS);
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // Nothing lies past the end: a demuxer sent there (a truncated file's index) is told
    // so, and reports the damage instead of taking it for the end of the stream.
    if (target < 0 || (size > 0 && target > size)) return AVERROR(EINVAL);
    d.position = target;
    return target;
}

// The callback's own failure wins over what FFmpeg made of it.
OSStatus failure(const Demuxer& d, int averror, OSStatus fallback) {
    return d.readStatus != noErr ? d.readStatus : ffmpeg::statusOf(averror, fallback);
}

OSStatus openDemuxer(OpaqueAudioFileID& file, Demuxer& d) {
    d.file = &file;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIOBufferSize));
    if (!buffer) return kAudio_MemFullError;
    d.io.reset(
        avio_alloc_context(buffer, kIOBufferSize, 0, &d, readFromClient, nullptr, seekInClient));
    if (!d.io) {
        av_free(buffer);
        return kAudio_MemFullError;
    }
    if (!file.inputFormat) {
        const AVInputFormat* found = nullptr;
        int score = av_probe_input_buffer2(d.io.get(), &found, "", nullptr, 0, 0);
        if (score < 0 && d.readStatus != noErr) return d.readStatus;
        // Nothing recognised, or a guess so weak it is noise that looks like a frame header.
        if (score < AVPROBE_SCORE_RETRY) return kAudioFileUnsupportedFileTypeError;
        file.inputFormat = found;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return kAudio_MemFullError;
    context->pb = d.io.get();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    int result = avformat_open_input(&context, nullptr, file.inputFormat, nullptr);
    if (result < 0) return failure(d, result, kAudioFileInvalidFileError);  // context freed
    d.format.reset(context);
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) return failure(d, result, kAudioFileInvalidFileError);
    d.stream = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d.stream < 0) return kAudioFileUnsupportedFileTypeError;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (static_cast<int>(i) != d.stream) context->streams[i]->discard = AVDISCARD_ALL;
    }
    return noErr;
}

OSStatus describe(OpaqueAudioFileID& file, const AVCodecParameters& p) {
    AudioStreamBasicDescription& d = file.description;
    d = {};
    d.mSampleRate = p.sample_rate;
    d.mChannelsPerFrame = static_cast<UInt32>(p.ch_layout.nb_channels);
    d.mFormatID = ffmpeg::formatIdOf(p.codec_id);
    if (d.mFormatID == 0 || d.mSampleRate <= 0 || d.mChannelsPerFrame == 0)
        return kAudioFileUnsupportedDataFormatError;
    if (d.mFormatID == kAudioFormatLinearPCM) {
        file.pcm = true;
        d.mFormatFlags = ffmpeg::pcmFlagsOf(p.codec_id);
        d.mBitsPerChannel = static_cast<UInt32>(av_get_bits_per_sample(p.codec_id));
        d.mBytesPerFrame = d.mBitsPerChannel / 8 * d.mChannelsPerFrame;
        d.mBytesPerPacket = d.mBytesPerFrame;
        d.mFramesPerPacket = 1;
        return noErr;
    }
    d.mFramesPerPacket = p.frame_size > 0 ? static_cast<UInt32>(p.frame_size) : 0;
    UInt32 size = sizeof d;
    return AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &size, &d);
}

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

// A layer III frame may take its first bits from the bit reservoir, up to 511 bytes
// (255 in MPEG-2 and 2.5) of the frames before it, and its first granule overlaps the last
// one before it: a decoder sent to a frame starts as many frames back as the smallest
// frames of a low-rate VBR stream need to hold the reservoir, plus the overlap.
UInt32 mp3Preroll(const AudioStreamBasicDescription& d) {
    bool mpeg1 = d.mFramesPerPacket == 1152;
    return (mpeg1 ? 10 : 40) * d.mFramesPerPacket;
}

// Where each packet's output starts once the container's trims are applied, and
// whether the demuxer can be sent straight to a packet by its position.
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

// One pass over every packet: counts, sizes, frames, and what the demuxer trims.
OSStatus indexPackets(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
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
        noteTrim(cookie, *packet, index++);
        auto frames = av_rescale_q(packet->duration, stream->time_base,
                                   AVRational{1, stream->codecpar->sample_rate});
        file.packets.push_back({static_cast<UInt32>(packet->size),
                                static_cast<UInt32>(std::max<int64_t>(0, frames)), packet->pos,
                                packet->dts});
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
    }
    return noErr;
}

// A short count means more later; only 0 is the end, and the end before `count` bytes
// means the stream shrank since it was indexed.
OSStatus readFully(OpaqueAudioFileID& file, SInt64 position, UInt32 count, std::uint8_t* out) {
    while (count > 0) {
        UInt32 actual = 0;
        if (OSStatus status = file.readProc(file.client, position, count, out, &actual))
            return status;
        if (actual == 0) return kAudioFileInvalidFileError;
        actual = std::min(actual, count);
        out += actual;
        position += actual;
        count -= actual;
    }
    return noErr;
}

// Reads the PCM bytes of frames [start, start + count) from the segments.
OSStatus readPcm(OpaqueAudioFileID& file, SInt64 start, UInt32 count, std::uint8_t* out) {
    if (count == 0) return noErr;
    SInt64 bytesPerFrame = file.description.mBytesPerFrame;
    SInt64 from = start * bytesPerFrame;
    SInt64 left = count * bytesPerFrame;
    auto segment =
        std::upper_bound(file.segments.begin(), file.segments.end(), from,
                         [](SInt64 byte, const PcmSegment& s) { return byte < s.firstByte; });
    --segment;  // the first segment starts at byte 0, so there is one before
    while (left > 0 && segment != file.segments.end()) {
        SInt64 within = from - segment->firstByte;
        auto chunk = static_cast<UInt32>(std::min(left, segment->size - within));
        if (OSStatus status = readFully(file, segment->position + within, chunk, out))
            return status;
        out += chunk;
        from += chunk;
        left -= chunk;
        ++segment;
    }
    return left == 0 ? noErr : kAudioFileInvalidFileError;
}

// The next packet of the stream from the reading demuxer.
OSStatus nextPacket(OpaqueAudioFileID& file) {
    Demuxer& d = *file.reader;
    if (std::exchange(file.held, false)) return noErr;
    for (;;) {
        av_packet_unref(file.packet.get());
        int result = av_read_frame(d.format.get(), file.packet.get());
        // Fewer packets than the index pass found: the bytes changed under us.
        if (result == AVERROR_EOF) return kAudioFileInvalidFileError;
        if (result < 0) return failure(d, result, kAudioFileInvalidFileError);
        if (file.packet->stream_index == d.stream) return noErr;
    }
}

bool learnPositions(OpaqueAudioFileID& file, SInt64 upTo);

// Ogg: to the page the packet starts on, then past the packets that start there first.
bool seekOggReaderTo(OpaqueAudioFileID& file, SInt64 start) {
    ogg::PageIndex::Location at = file.ogg->pages.locate(start);
    file.held = false;
    file.nextPacket = -1;  // unknown until we land
    if (av_seek_frame(file.reader->format.get(), -1, at.offset, AVSEEK_FLAG_BYTE) < 0) return false;
    for (SInt64 i = start - at.before; i <= start; ++i) {
        if (nextPacket(file) != noErr || file.packet->pos != at.offset ||
            UInt32(file.packet->size) != file.ogg->pages.packetSize(i))
            return false;
    }
    file.held = true;
    file.nextPacket = start;
    return true;
}

// Sends the reading demuxer to packet `start` by its position (byte or time stamp) and
// reads it, held; false when the demuxer did not land exactly there.
bool seekReaderTo(OpaqueAudioFileID& file, SInt64 start) {
    if (!file.seekable || !file.reader || start >= file.packetCount) return false;
    if (file.ogg) return seekOggReaderTo(file, start);
    // An MP3 demuxer's time stamps after a seek are guesses: such packets are found by
    // position.
    if (!learnPositions(file, start)) return false;
    Demuxer& d = *file.reader;
    const PacketInfo& target = file.packets[static_cast<size_t>(start)];
    // Packets indexed from a header carry no position; their time stamps are exact. A
    // demuxer that counts its packets from its table is sent by time stamp: a jump to a
    // byte would leave its count behind.
    bool byPosition = target.position >= 0 && !file.seekByTime;
    AVFormatContext* format = d.format.get();
    int result =
        !byPosition || (format->iformat->flags & AVFMT_NO_BYTE_SEEK) || target.dts == AV_NOPTS_VALUE
            ? -1
            : av_seek_frame(format, -1, target.position, AVSEEK_FLAG_BYTE);
    if (result < 0 && target.dts != AV_NOPTS_VALUE)
        result =
            av_seek_frame(format, d.stream, target.dts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    file.held = false;
    file.nextPacket = -1;  // unknown until we land
    if (result < 0) return false;
    // A seek table may land a few seconds early: that many packets are read, not decoded.
    int limit = byPosition ? 64 : 4096;
    for (int tries = 0; tries < limit; ++tries) {
        if (nextPacket(file) != noErr) return false;
        const AVPacket& at = *file.packet;
        if (byPosition ? at.pos == target.position : at.dts == target.dts) {
            file.held = true;
            file.nextPacket = start;
            return true;
        }
        if (byPosition ? at.pos > target.position : at.dts > target.dts) return false;
    }
    return false;
}

// Puts the reading demuxer before packet `start`: forward by reading a few packets, a
// longer way by the packet's position, and by reopening when that fails.
OSStatus moveReaderTo(OpaqueAudioFileID& file, SInt64 start) {
    bool near =
        file.reader && start >= file.nextPacket && start - file.nextPacket < kLinearReadLimit;
    if (!near && seekReaderTo(file, start)) return noErr;
    if (!file.reader || file.nextPacket < 0 || start < file.nextPacket) {
        file.held = false;
        auto reader = std::make_unique<Demuxer>();
        if (OSStatus status = openDemuxer(file, *reader)) return status;
        file.reader = std::move(reader);
        file.nextPacket = 0;
    }
    while (file.nextPacket < start) {
        if (OSStatus status = nextPacket(file)) return status;
        ++file.nextPacket;
    }
    return noErr;
}

// Packets until `count` or until the next one does not fit `capacity`; that one is held
// for the next read.
OSStatus readCompressed(OpaqueAudioFileID& file, SInt64 start, UInt32& count, UInt32 capacity,
                        UInt32& bytes, AudioStreamPacketDescription* descriptions,
                        std::uint8_t* out) {
    // Counted from a header: a stream whose size changed is not the one counted.
    if (file.sizeAtOpen >= 0 && file.sizeProc(file.client) != file.sizeAtOpen)
        return kAudioFileInvalidFileError;
    if (count == 0) return noErr;  // at the end: nothing to move to
    if (OSStatus status = moveReaderTo(file, start)) return status;
    bool variableFrames = file.description.mFramesPerPacket == 0;
    for (UInt32 i = 0; i < count; ++i) {
        if (OSStatus status = nextPacket(file)) return status;
        const AVPacket& packet = *file.packet;
        auto size = static_cast<UInt32>(packet.size);
        if (size > file.maxPacketSize) return kAudioFileInvalidFileError;  // not what was indexed
        if (file.ogg && size != file.ogg->pages.packetSize(file.nextPacket))
            return kAudioFileInvalidFileError;
        if (size > capacity - bytes) {
            file.held = true;
            count = i;
            return i > 0 ? noErr : kAudio_ParamError;
        }
        std::memcpy(out + bytes, packet.data, static_cast<size_t>(packet.size));
        if (descriptions) {
            descriptions[i].mStartOffset = bytes;
            descriptions[i].mDataByteSize = static_cast<UInt32>(packet.size);
            descriptions[i].mVariableFramesInPacket =
                !variableFrames ? 0
                : file.ogg      ? UInt32(std::max<int64_t>(0, packet.duration))
                                : file.packets[static_cast<size_t>(file.nextPacket)].frames;
        }
        bytes += static_cast<UInt32>(packet.size);
        ++file.nextPacket;
    }
    return noErr;
}

// The first packet of the stream, unreferenced after `use`.
template <typename Use>
bool firstPacket(OpaqueAudioFileID& file, Demuxer& d, Use use) {
    AVPacket* packet = file.packet.get();
    int result;
    while ((result = av_read_frame(d.format.get(), packet)) >= 0 &&
           packet->stream_index != d.stream)
        av_packet_unref(packet);
    if (result < 0) return false;
    bool used = use(*packet);
    av_packet_unref(packet);
    return used;
}

// Linear PCM whose header gives its length (WAV, AIFF, CAF): one run of bytes from the
// first frame, as far as the header says or the stream goes. False when the header does
// not say; the packets are then counted one by one.
bool indexPcmFromHeader(OpaqueAudioFileID& file, Demuxer& d) {
    AVStream* stream = d.format->streams[d.stream];
    if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE) return false;
    SInt64 frames = av_rescale_q(stream->duration, stream->time_base,
                                 AVRational{1, stream->codecpar->sample_rate});
    SInt64 first = -1;
    if (!firstPacket(file, d, [&](const AVPacket& packet) {
            first = packet.pos;
            return true;
        }))
        return false;
    SInt64 size = file.sizeProc(file.client);
    SInt64 bytesPerFrame = file.description.mBytesPerFrame;
    if (first < 0 || size <= first || bytesPerFrame == 0) return false;
    frames = std::min(frames, (size - first) / bytesPerFrame);
    if (frames <= 0) return false;
    file.segments = {{first, 0, frames * bytesPerFrame}};
    file.packetCount = frames;
    file.maxPacketSize = file.description.mBytesPerPacket;
    return true;
}

// av_rescale_q, without its division where one time base divides the other, as a table's
// time stamps mostly do: tables of a long stream rescale a value per packet.
SInt64 rescale(SInt64 value, AVRational from, AVRational to) {
    if (from.num == 1 && to.num == 1 && from.den > 0 && to.den > 0) {
        if (from.den == to.den) return value;
        if (to.den % from.den == 0) return value * (to.den / from.den);
    }
    return av_rescale_q(value, from, to);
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
        if (index >= from) noteTrim(cookie, *packet, index);
    }
}

// The packets of an MPEG-4 file from its sample table, without reading them: sizes,
// positions and time stamps; the trims from its first and last packets, which are the only
// ones the container trims. False when the table is not complete and in order (or lists
// more than the stream holds); the packets are then counted one by one.
constexpr SInt64 kTrimmedPackets = 16;

SInt64 lastPacketEnd(const AVStream& stream) {
    if (stream.duration == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return (stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time) + stream.duration;
}

bool noteTableTrims(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie);

bool indexFromSampleTable(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    if (file.pcm) return false;
    AVStream* stream = d.format->streams[d.stream];
    int count = avformat_index_get_entries_count(stream);
    if (count <= 0 || stream->nb_frames != count) return false;
    AVRational rate{1, stream->codecpar->sample_rate};
    file.packets.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(stream, i);
        const AVIndexEntry* next =
            i + 1 < count ? avformat_index_get_entry(stream, i + 1) : nullptr;
        if (!e || e->size <= 0 || (!file.packets.empty() && e->pos <= file.packets.back().position))
            return false;
        // The last one lasts to the end of the stream.
        SInt64 end = next ? next->timestamp : lastPacketEnd(*stream);
        if (end == AV_NOPTS_VALUE) return false;
        SInt64 frames = rescale(end - e->timestamp, stream->time_base, rate);
        file.packets.push_back({static_cast<UInt32>(e->size),
                                static_cast<UInt32>(std::max<SInt64>(0, frames)), e->pos,
                                e->timestamp});
        file.maxPacketSize = std::max(file.maxPacketSize, static_cast<UInt32>(e->size));
    }
    const PacketInfo& last = file.packets.back();
    if (last.position + last.size > file.sizeProc(file.client)) return false;  // cut short
    return noteTableTrims(file, d, cookie);
}

// The trims the demuxer marks on the first and last packets of a stream indexed from its
// table, then the frames each packet's output starts at.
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

// The packets of a CAF file from its packet table, without reading them: sizes, positions
// and time stamps; the last packet's size (the table holds where packets start) from the
// packet itself, and the trims as for an MPEG-4 file. False when there is no table or it
// does not describe the stream (a packet past its end); the packets are then counted one
// by one.
bool indexFromPacketTable(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    if (file.pcm || std::strcmp(file.inputFormat->name, "caf") != 0) return false;
    SInt64 dataStart = -1;
    if (!firstPacket(file, d, [&](const AVPacket& packet) {
            dataStart = packet.pos;
            return dataStart > 0;
        }))
        return false;
    AVStream* stream = d.format->streams[d.stream];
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
    if (last.position + last.size > file.sizeProc(file.client)) return false;  // cut short
    if (av_seek_frame(d.format.get(), d.stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    file.seekByTime = true;
    return noteTableTrims(file, d, cookie);
}

// The packets of a FLAC stream of one block size from its STREAMINFO, without reading
// them: the count from the total of samples, each packet's time stamp from its number (the
// frame headers number them so), and the largest frame the encoder noted. False when the
// header leaves any of them open; the packets are then counted one by one.
bool indexFromStreamInfo(OpaqueAudioFileID& file, Demuxer& d) {
    AVStream* stream = d.format->streams[d.stream];
    const AVCodecParameters& p = *stream->codecpar;
    if (p.codec_id != AV_CODEC_ID_FLAC || std::strcmp(file.inputFormat->name, "flac") != 0 ||
        p.extradata_size < 34 || stream->time_base.num != 1 ||
        stream->time_base.den != p.sample_rate)
        return false;
    const std::uint8_t* info = p.extradata;
    UInt32 minBlock = AV_RB16(info), maxBlock = AV_RB16(info + 2);
    UInt32 maxFrame = AV_RB24(info + 7);
    SInt64 samples = static_cast<SInt64>(AV_RB64(info + 10) & ((1ULL << 36) - 1));
    if (minBlock != maxBlock || minBlock < 16 || maxFrame == 0 || samples <= 0) return false;
    SInt64 count = (samples + minBlock - 1) / minBlock;
    file.packets.reserve(static_cast<size_t>(count));
    for (SInt64 i = 0; i < count; ++i) {
        SInt64 first = i * minBlock;
        auto frames = static_cast<UInt32>(std::min<SInt64>(minBlock, samples - first));
        file.packets.push_back({0, frames, -1, first});
    }
    file.packetCount = count;
    file.maxPacketSize = maxFrame;
    noteFrames(file, ffmpeg::cookieOf(p));
    file.seekable = true;  // by time stamp
    file.sizeAtOpen = file.sizeProc(file.client);
    return true;
}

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
    file.anchors = std::move(anchors);
    file.packetsPerAnchor = per;
}

// The packets of an MP3 stream with an Xing, Info or VBRI header, without reading them:
// the count and the trims from the header, each packet's time stamp from its number, the
// largest frame layer III allows at this rate. The header must describe the stream as it
// is (its byte count to the end) and the demuxer's first trim must be the one it implies;
// else the packets are counted one by one. Positions wait for the first seek.
constexpr SInt64 kXingWindow = 4096;

bool indexFromMpegHeader(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    AVStream* stream = d.format->streams[d.stream];
    const AVCodecParameters& p = *stream->codecpar;
    if (p.codec_id != AV_CODEC_ID_MP3 || std::strcmp(file.inputFormat->name, "mp3") != 0 ||
        p.frame_size <= 0 || p.sample_rate <= 0)
        return false;
    SInt64 first = -1;
    ffmpeg::StreamCookie marked = cookie;
    if (!firstPacket(file, d, [&](const AVPacket& packet) {
            first = packet.pos;
            noteTrim(marked, packet, 0);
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
    file.firstFrame = file.walkedTo = first;
    file.frameShape = mpeg::shapeOf(firstHeader);
    file.constantRate = mpeg::CbrFramePositions::of(firstHeader, count, size - first);
    file.sizeAtOpen = size;
    noteAnchors(file, *header, first, size);
    return true;
}

// The positions of packets counted from a header, learned by walking the frames header
// by header through large reads: from the nearest packet before `upTo` whose position the
// header's table gives, or else from where the last walk from the start stopped (one
// pass over the stream at most, in steps). A frame that does not follow where the one
// before ends (or is of another kind) ends the walk, as does a stream that does not hold
// the packets counted; seeks then read their way.
constexpr UInt32 kWalkRead = 256 * 1024;

struct Walk {
    SInt64 packet;
    SInt64 position;
};

// Notes positions from w on until packet upTo is noted and the read is used up; w ends
// where the walk stopped.
bool walkFrames(OpaqueAudioFileID& file, Walk& w, SInt64 upTo, std::vector<std::uint8_t>& chunk,
                SInt64 readSize = kWalkRead) {
    while (w.packet <= upTo && w.packet < file.packetCount) {
        auto count = static_cast<UInt32>(std::min(readSize, file.sizeAtOpen - w.position));
        if (count < 4) return false;
        chunk.resize(count);
        if (readFully(file, w.position, count, chunk.data()) != noErr) return false;
        std::size_t offset = 0;
        for (; offset + 4 <= count && w.packet < file.packetCount; ++w.packet) {
            std::size_t length = mpeg::frameLength(chunk.data() + offset, file.frameShape);
            if (length == 0) return false;
            if (offset + length > count) {
                if (w.position + SInt64(count) >= file.sizeAtOpen) return false;  // cut short
                break;  // read again from its start
            }
            file.packets[static_cast<size_t>(w.packet)].position = w.position + SInt64(offset);
            offset += length;
        }
        if (offset == 0) return false;  // a frame longer than a read
        w.position += SInt64(offset);
    }
    return true;
}

// A constant-rate stream's packet `upTo` where its rate and padding put it, when the
// frames there are where they say and no other place fits: the packets from it are noted.
constexpr int kConfirmedFrames = 8;

bool computePosition(OpaqueAudioFileID& file, SInt64 upTo, std::vector<std::uint8_t>& chunk) {
    const mpeg::CbrFramePositions& rate = *file.constantRate;
    SInt64 earliest = rate.earliest(upTo), latest = rate.latest(upTo);
    int confirmed = static_cast<int>(std::min<SInt64>(kConfirmedFrames, file.packetCount - upTo));
    SInt64 from = file.firstFrame + earliest;
    SInt64 want = latest - earliest + SInt64(confirmed * rate.longestFrame()) + 4;
    auto count = static_cast<UInt32>(std::min(want, file.sizeAtOpen - from));
    chunk.resize(count);
    if (readFully(file, from, count, chunk.data()) != noErr) return false;
    std::vector<std::int64_t> starts, found;
    int fits = 0;
    for (SInt64 offset = earliest; offset <= latest; ++offset) {
        if (rate.confirm(upTo, offset, chunk.data(), count, earliest, confirmed, starts)) {
            ++fits;
            found = starts;
        }
    }
    if (fits != 1) return false;
    for (size_t i = 0; i < found.size(); ++i)
        file.packets[static_cast<size_t>(upTo) + i].position = file.firstFrame + found[i];
    return true;
}

bool learnPositions(OpaqueAudioFileID& file, SInt64 upTo) {
    if (!file.positionsLater || file.packets[static_cast<size_t>(upTo)].position >= 0) return true;
    std::vector<std::uint8_t> chunk;
    if (file.constantRate) {
        if (computePosition(file, upTo, chunk)) return true;
        file.constantRate.reset();  // not padded as computed: walk instead
    }
    if (!file.anchors.empty()) {
        auto k = static_cast<size_t>(upTo / file.packetsPerAnchor);
        Walk w{SInt64(k) * file.packetsPerAnchor, file.anchors[k]};
        // The entry's own bytes, and the next frame's header.
        SInt64 end = k + 1 < file.anchors.size() ? file.anchors[k + 1] : file.sizeAtOpen;
        if (walkFrames(file, w, upTo, chunk, std::min<SInt64>(kWalkRead, end - w.position + 4)))
            return true;
        file.anchors.clear();  // the table is not the stream's: walk from the start
    }
    Walk w{file.positionsKnown, file.walkedTo};
    bool walked = walkFrames(file, w, upTo, chunk);
    file.positionsKnown = w.packet;
    file.walkedTo = w.position;
    if (!walked) {
        file.positionsLater = false;
        file.seekable = false;
        return false;
    }
    if (file.positionsKnown == file.packetCount) file.positionsLater = false;
    return true;
}

// Ogg Vorbis and Opus from their page headers, checked against the demuxer's first and
// last pages (OggStream); false when they disagree or the stream is not one plain stream.
bool indexFromOggPages(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    SInt64 size = file.sizeProc(file.client);
    auto read = [&file](SInt64 position, UInt32 count, std::uint8_t* out) {
        return readFully(file, position, count, out) == noErr;
    };
    std::optional<ogg::Stream> stream = ogg::indexStream(*d.format, d.stream, read, size, cookie);
    if (!stream) return false;
    file.packetCount = stream->pages.packetCount();
    file.maxPacketSize = stream->pages.largestPacket();
    file.seekPreroll = static_cast<UInt32>(std::max(0, cookie.seekPreroll));
    file.seekable = true;
    file.sizeAtOpen = size;
    file.ogg = std::make_unique<ogg::Stream>(std::move(*stream));
    return true;
}

OSStatus open(OpaqueAudioFileID& file) {
    auto indexer = std::make_unique<Demuxer>();
    if (OSStatus status = openDemuxer(file, *indexer)) return status;
    const AVCodecParameters& parameters = *indexer->format->streams[indexer->stream]->codecpar;
    if (OSStatus status = describe(file, parameters)) return status;
    ffmpeg::StreamCookie cookie = ffmpeg::cookieOf(parameters);
    if (file.pcm) {
        if (indexPcmFromHeader(file, *indexer)) {
            file.cookie = ffmpeg::serialize(cookie);
            return noErr;
        }
        if (indexer->readStatus != noErr) return indexer->readStatus;
        // Counted from the first frame again, on a demuxer of its own.
        indexer = std::make_unique<Demuxer>();
        if (OSStatus status = openDemuxer(file, *indexer)) return status;
    }
    if (indexFromStreamInfo(file, *indexer)) {
        file.cookie = ffmpeg::serialize(cookie);
        return moveReaderTo(file, 0);
    }
    if (file.description.mFormatID == kAudioFormatMPEGLayer3) {
        if (indexFromMpegHeader(file, *indexer, cookie)) {
            file.cookie = ffmpeg::serialize(cookie);
            return moveReaderTo(file, 0);
        }
        // Counted one by one from the first packet, on a demuxer of its own.
        indexer = std::make_unique<Demuxer>();
        if (OSStatus status = openDemuxer(file, *indexer)) return status;
    }
    if (std::strcmp(file.inputFormat->name, "ogg") == 0) {
        if (indexFromOggPages(file, *indexer, cookie)) {
            file.cookie = ffmpeg::serialize(cookie);
            // The demuxer that checked the index reads on: a second one would read the
            // stream's headers and its end again.
            file.reader = std::move(indexer);
            return seekOggReaderTo(file, 0) ? noErr : moveReaderTo(file, 0);
        }
        // Counted one by one from the first packet, on a demuxer of its own.
        indexer = std::make_unique<Demuxer>();
        if (OSStatus status = openDemuxer(file, *indexer)) return status;
    }
    bool mpeg4 = std::strstr(file.inputFormat->name, "mp4") != nullptr;
    bool caf = std::strcmp(file.inputFormat->name, "caf") == 0 && !file.pcm;
    bool indexed = mpeg4 ? indexFromSampleTable(file, *indexer, cookie)
                         : caf && indexFromPacketTable(file, *indexer, cookie);
    if (!indexed) {
        if (mpeg4 || caf) {  // counted one by one from the first packet, on a demuxer of its own
            file.packets.clear();
            file.maxPacketSize = 0;
            cookie = ffmpeg::cookieOf(*indexer->format->streams[indexer->stream]->codecpar);
            indexer = std::make_unique<Demuxer>();
            if (OSStatus status = openDemuxer(file, *indexer)) return status;
        }
        if (OSStatus status = indexPackets(file, *indexer, cookie)) return status;
    }
    if (file.packetCount == 0 && file.damaged) return kAudioFileInvalidFileError;
    file.cookie = ffmpeg::serialize(cookie);
    // A demuxer that parsed a table goes on as the reader: a second would parse it again.
    if (indexed) {
        file.reader = std::move(indexer);
        if (seekReaderTo(file, 0)) return noErr;
    }
    // Ready at the first packet, so that reading in order never moves the source.
    return file.pcm ? noErr : moveReaderTo(file, 0);
}

OSStatus translate(const OpaqueAudioFileID& file, AudioFilePropertyID id,
                   AudioFramePacketTranslation& t) {
    if (file.pcm) {
        if (id == kAudioFilePropertyFrameToPacket) {
            if (t.mFrame < 0) return kAudioFileInvalidPacketOffsetError;
            t.mPacket = t.mFrame;
            t.mFrameOffsetInPacket = 0;
        } else {
            if (t.mPacket < 0) return kAudioFileInvalidPacketOffsetError;
            t.mFrame = t.mPacket;
        }
        return noErr;
    }
    if (file.ogg) return ogg::translate(*file.ogg, id, t);
    const auto& first = file.firstFrames;
    // Where the output of a decode begun at packet p starts.
    auto startOf = [&](SInt64 p) {
        return first[static_cast<size_t>(p)] + (p > 0 ? file.decoderStartSkip : 0);
    };
    if (id == kAudioFilePropertyPacketToFrame) {
        if (t.mPacket < 0 || t.mPacket > file.packetCount)
            return kAudioFileInvalidPacketOffsetError;
        t.mFrame = startOf(t.mPacket);
        return noErr;
    }
    if (t.mFrame < 0 || first.empty()) return kAudioFileInvalidPacketOffsetError;
    if (!file.framesKnown) {
        t.mPacket = 0;
        t.mFrameOffsetInPacket = static_cast<UInt32>(std::min<SInt64>(t.mFrame, UINT32_MAX));
        return noErr;
    }
    // The last packet whose output starts at or before the frame (past the end: the end).
    auto at =
        std::upper_bound(first.begin(), first.end() - 1, t.mFrame - SInt64(file.decoderStartSkip));
    t.mPacket = std::max<SInt64>(0, (at - first.begin()) - 1);
    if (startOf(t.mPacket) > t.mFrame) t.mPacket = 0;
    t.mFrameOffsetInPacket = static_cast<UInt32>(t.mFrame - startOf(t.mPacket));
    return noErr;
}

template <typename T>
OSStatus putProperty(UInt32* ioDataSize, void* out, const T& value) {
    if (*ioDataSize < sizeof value) return kAudioFileBadPropertySizeError;
    std::memcpy(out, &value, sizeof value);
    *ioDataSize = sizeof value;
    return noErr;
}

}  // namespace

OSStatus AudioFileOpenWithCallbacks(void* inClientData, AudioFile_ReadProc inReadFunc,
                                    AudioFile_WriteProc /*inWriteFunc*/,
                                    AudioFile_GetSizeProc inGetSizeFunc,
                                    AudioFile_SetSizeProc /*inSetSizeFunc*/,
                                    AudioFileTypeID /*inFileTypeHint*/, AudioFileID* outAudioFile) {
    if (!inReadFunc || !inGetSizeFunc || !outAudioFile) return kAudio_ParamError;
    *outAudioFile = nullptr;
    auto file = std::make_unique<OpaqueAudioFileID>();
    if (!file->packet) return kAudio_MemFullError;
    file->client = inClientData;
    file->readProc = inReadFunc;
    file->sizeProc = inGetSizeFunc;
    if (OSStatus status = open(*file)) return status;
    *outAudioFile = file.release();
    return noErr;
}

OSStatus AudioFileGetPropertyInfo(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID,
                                  UInt32* outDataSize, UInt32* isWritable) {
    if (!inAudioFile) return kAudio_ParamError;
    UInt32 size;
    switch (inPropertyID) {
        case kAudioFilePropertyDataFormat:
            size = sizeof(AudioStreamBasicDescription);
            break;
        case kAudioFilePropertyAudioDataPacketCount:
            size = sizeof(UInt64);
            break;
        case kAudioFilePropertyMaximumPacketSize:
            size = sizeof(UInt32);
            break;
        case kAudioFilePropertyMagicCookieData:
            size = static_cast<UInt32>(inAudioFile->cookie.size());
            break;
        case kAudioFilePropertyPacketTableInfo:
            size = sizeof(AudioFilePacketTableInfo);
            break;
        case kAudioFilePropertyFrameToPacket:
        case kAudioFilePropertyPacketToFrame:
            size = sizeof(AudioFramePacketTranslation);
            break;
        case kAudioFilePropertySeekPrerollFrames:
            size = sizeof(UInt32);
            break;
        default:
            return kAudioFileUnsupportedPropertyError;
    }
    if (outDataSize) *outDataSize = size;
    if (isWritable) *isWritable = 0;
    return noErr;
}

OSStatus AudioFileGetProperty(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID,
                              UInt32* ioDataSize, void* outPropertyData) {
    if (!inAudioFile || !ioDataSize || !outPropertyData) return kAudio_ParamError;
    const OpaqueAudioFileID& file = *inAudioFile;
    switch (inPropertyID) {
        case kAudioFilePropertyDataFormat:
            return putProperty(ioDataSize, outPropertyData, file.description);
        case kAudioFilePropertyAudioDataPacketCount:
            return putProperty(ioDataSize, outPropertyData, static_cast<UInt64>(file.packetCount));
        case kAudioFilePropertyMaximumPacketSize:
            return putProperty(ioDataSize, outPropertyData, file.maxPacketSize);
        case kAudioFilePropertyPacketTableInfo: {
            AudioFilePacketTableInfo info{};
            if (file.pcm) {
                info.mNumberValidFrames = file.packetCount;
            } else if (file.ogg) {
                info.mNumberValidFrames = file.ogg->durationFrames;
            } else {
                for (const PacketInfo& p : file.packets) info.mNumberValidFrames += p.frames;
            }
            return putProperty(ioDataSize, outPropertyData, info);
        }
        case kAudioFilePropertyFrameToPacket:
        case kAudioFilePropertyPacketToFrame: {
            if (*ioDataSize < sizeof(AudioFramePacketTranslation))
                return kAudioFileBadPropertySizeError;
            AudioFramePacketTranslation t;
            std::memcpy(&t, outPropertyData, sizeof t);
            if (OSStatus status = translate(file, inPropertyID, t)) return status;
            return putProperty(ioDataSize, outPropertyData, t);
        }
        case kAudioFilePropertySeekPrerollFrames:
            return putProperty(ioDataSize, outPropertyData, file.seekPreroll);
        case kAudioFilePropertyMagicCookieData:
            if (*ioDataSize < file.cookie.size()) return kAudioFileBadPropertySizeError;
            std::memcpy(outPropertyData, file.cookie.data(), file.cookie.size());
            *ioDataSize = static_cast<UInt32>(file.cookie.size());
            return noErr;
        default:
            return kAudioFileUnsupportedPropertyError;
    }
}

OSStatus AudioFileReadPackets(AudioFileID inAudioFile, bool /*inUseCache*/, UInt32* ioNumBytes,
                              AudioStreamPacketDescription* outPacketDescriptions,
                              SInt64 inStartingPacket, UInt32* ioNumPackets, void* outBuffer) {
    if (!inAudioFile || !ioNumPackets || !ioNumBytes || (!outBuffer && *ioNumPackets > 0))
        return kAudio_ParamError;
    OpaqueAudioFileID& file = *inAudioFile;
    std::lock_guard lock(file.readMutex);
    UInt32 wanted = *ioNumPackets;
    UInt32 capacity = *ioNumBytes;
    *ioNumPackets = 0;
    *ioNumBytes = 0;
    if (inStartingPacket < 0) return kAudioFileInvalidPacketOffsetError;
    SInt64 available = std::max<SInt64>(0, file.packetCount - inStartingPacket);
    auto count = static_cast<UInt32>(std::min<SInt64>(wanted, available));
    UInt32 bytes = 0;
    auto* out = static_cast<std::uint8_t*>(outBuffer);
    OSStatus status;
    bool limited = false;
    if (file.pcm) {
        UInt32 fit = capacity / file.description.mBytesPerPacket;
        if (fit < count) {
            if (fit == 0) return kAudio_ParamError;
            count = fit;
            limited = true;
        }
        status = readPcm(file, inStartingPacket, count, out);
        if (status == noErr) bytes = count * file.description.mBytesPerPacket;
    } else {
        UInt32 asked = count;
        status = readCompressed(file, inStartingPacket, count, capacity, bytes,
                                outPacketDescriptions, out);
        limited = count < asked;
    }
    if (status != noErr) return status;
    *ioNumPackets = count;
    *ioNumBytes = bytes;
    if (count < wanted && !limited)
        return file.damaged ? kAudioFileInvalidFileError : kAudioFileEndOfFileError;
    return noErr;
}

void AudioFileRetain(AudioFileID inAudioFile) {
    if (inAudioFile) inAudioFile->holds.fetch_add(1, std::memory_order_relaxed);
}

OSStatus AudioFileSetReleaseProc(AudioFileID inAudioFile, AudioFile_ReleaseProc inReleaseProc,
                                 void* inReleaseData) {
    if (!inAudioFile) return kAudio_ParamError;
    inAudioFile->releaseProc = inReleaseProc;
    inAudioFile->releaseData = inReleaseData;
    return noErr;
}

OSStatus AudioFileClose(AudioFileID inAudioFile) {
    if (!inAudioFile) return kAudio_ParamError;
    if (inAudioFile->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return noErr;
    AudioFile_ReleaseProc release = inAudioFile->releaseProc;
    void* data = inAudioFile->releaseData;
    delete inAudioFile;
    if (release) release(data);
    return noErr;
}
