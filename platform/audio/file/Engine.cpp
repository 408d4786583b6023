#include "file/Engine.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "file/Demuxer.h"
#include "file/Mp3Positions.h"

namespace audiofile {

namespace {

// Forward jumps shorter than this read the packets in between; longer ones seek.
constexpr SInt64 kLinearReadLimit = 32;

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

}  // namespace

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

}  // namespace audiofile
