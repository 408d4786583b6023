// The audio-file service on libavformat. Opening makes one pass over the stream to
// index its packets (exact counts for every container, MP3 frames included), then a
// second demuxer serves the packets in order. Linear PCM is read straight from the
// byte ranges the demuxer found, one frame per packet.
#include "audio/AudioFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "FFmpegSupport.h"
#include "StreamCookie.h"
#include "audio/AudioFormat.h"

namespace {

constexpr int kIOBufferSize = 32768;

struct PacketInfo {
    UInt32 size;
    UInt32 frames;
};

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
    std::vector<PcmSegment> segments;  // linear PCM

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

void noteTrim(ffmpeg::StreamCookie& cookie, const AVPacket& packet, SInt64 index) {
    size_t size = 0;
    const std::uint8_t* side = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    ffmpeg::PacketTrim trim{index, 0, 0, (packet.flags & AV_PKT_FLAG_DISCARD) != 0};
    if (side && size >= 10) {
        trim.skipStart = AV_RL32(side);
        trim.discardEnd = AV_RL32(side + 4);
    }
    if (trim.skipStart || trim.discardEnd || trim.discard) cookie.trims.push_back(trim);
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
        file.packets.push_back(
            {static_cast<UInt32>(packet->size), static_cast<UInt32>(std::max<int64_t>(0, frames))});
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

// Puts the reading demuxer before packet `start`: forward by reading, back by reopening.
OSStatus moveReaderTo(OpaqueAudioFileID& file, SInt64 start) {
    if (!file.reader || start < file.nextPacket) {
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
    if (OSStatus status = moveReaderTo(file, start)) return status;
    bool variableFrames = file.description.mFramesPerPacket == 0;
    for (UInt32 i = 0; i < count; ++i) {
        if (OSStatus status = nextPacket(file)) return status;
        const AVPacket& packet = *file.packet;
        auto size = static_cast<UInt32>(packet.size);
        if (size > file.maxPacketSize) return kAudioFileInvalidFileError;  // not what was indexed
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
                variableFrames ? file.packets[static_cast<size_t>(file.nextPacket)].frames : 0;
        }
        bytes += static_cast<UInt32>(packet.size);
        ++file.nextPacket;
    }
    return noErr;
}

OSStatus open(OpaqueAudioFileID& file) {
    Demuxer indexer;
    if (OSStatus status = openDemuxer(file, indexer)) return status;
    const AVCodecParameters& parameters = *indexer.format->streams[indexer.stream]->codecpar;
    if (OSStatus status = describe(file, parameters)) return status;
    ffmpeg::StreamCookie cookie = ffmpeg::cookieOf(parameters);
    if (OSStatus status = indexPackets(file, indexer, cookie)) return status;
    if (file.packetCount == 0 && file.damaged) return kAudioFileInvalidFileError;
    file.cookie = ffmpeg::serialize(cookie);
    // Ready at the first packet, so that reading in order never moves the source.
    return file.pcm ? noErr : moveReaderTo(file, 0);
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
            } else {
                for (const PacketInfo& p : file.packets) info.mNumberValidFrames += p.frames;
            }
            return putProperty(ioDataSize, outPropertyData, info);
        }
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
