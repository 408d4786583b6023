// The audio-file service on libavformat. Opening indexes the packets with exact counts:
// from what the container already says where it says enough (file/*Index: PCM header
// sizes, MPEG-4 and CAF packet tables, FLAC STREAMINFO, an MP3's Xing/Info/VBRI header,
// Ogg page headers), else by one pass over every packet (file/PacketPass). The read
// engine (file/Engine) then serves the packets in order and seeks by the index. Linear
// PCM is read straight from its byte ranges.
#include "audio/AudioFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "StreamCookie.h"
#include "audio/AudioFormat.h"
#include "file/Engine.h"
#include "file/Indexer.h"
#include "file/Mp3Positions.h"

namespace {

using audiofile::Demuxer;
using audiofile::Indexer;

// Tried in this order; a stream none of them indexes is counted packet by packet.
const Indexer* const kIndexers[] = {
    &audiofile::kPcmHeaderIndexer, &audiofile::kFlacIndexer,        &audiofile::kMp3HeaderIndexer,
    &audiofile::kOggIndexer,       &audiofile::kSampleTableIndexer, &audiofile::kPacketTableIndexer,
};

// Fills file.description from the codec parameters. Linear PCM is worked out here in full, while a
// compressed format gets only its id, rate, channels and packet length before
// AudioFormatGetProperty is asked for the rest. open calls this before any indexer, so they can
// rely on the description and file.pcm.
OSStatus describe(OpaqueAudioFileID& file, const AVCodecParameters& p) {
    AudioStreamBasicDescription& d = file.description;
    d = {};
    d.mSampleRate = p.sample_rate;
    d.mChannelsPerFrame = static_cast<UInt32>(p.ch_layout.nb_channels);
    d.mFormatID = ffmpeg::formatIdOf(p.codec_id);
    if (d.mFormatID == 0 || d.mSampleRate <= 0 || d.mSampleRate > ffmpeg::kHighestSampleRate ||
        d.mChannelsPerFrame == 0 || d.mChannelsPerFrame > ffmpeg::kMostChannels)
        return kAudioFileUnsupportedDataFormatError;
    if (d.mFormatID == kAudioFormatLinearPCM) {
        // This flag picks the path everywhere else: open sets up no reader after a packet pass,
        // translate needs no table, and AudioFileReadPackets calls readPcm.
        file.pcm = true;
        d.mFormatFlags = ffmpeg::pcmFlagsOf(p.codec_id);
        d.mBitsPerChannel = static_cast<UInt32>(av_get_bits_per_sample(p.codec_id));
        // For 16-bit stereo this gives 16 / 8 * 2 = 4 bytes per frame.
        d.mBytesPerFrame = d.mBitsPerChannel / 8 * d.mChannelsPerFrame;
        d.mBytesPerPacket = d.mBytesPerFrame;
        // One frame per packet makes packet and frame numbers the same for PCM, which translate
        // and the packet table info depend on.
        d.mFramesPerPacket = 1;
        return noErr;
    }
    // libavcodec leaves frame_size at 0 when the length is unknown or varies, and 0 is passed on
    // as such.
    d.mFramesPerPacket = p.frame_size > 0 ? static_cast<UInt32>(p.frame_size) : 0;
    UInt32 size = sizeof d;
    return AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &size, &d);
}

// Ready at the first packet, so that reading in order never moves the source.
OSStatus startReading(OpaqueAudioFileID& file, std::unique_ptr<Demuxer> indexer,
                      Indexer::Reader reader) {
    switch (reader) {
        case Indexer::Reader::none:
            return noErr;
        case Indexer::Reader::indexers:
            // Ownership moves into file first, because seekReaderTo is given only the file. If the
            // seek back to packet 0 fails, that is not yet an error: control leaves the switch and
            // moveReaderTo has its turn. In the other cases the indexing demuxer is simply
            // destroyed.
            file.reader = std::move(indexer);
            if (audiofile::seekReaderTo(file, 0)) return noErr;
            break;
        case Indexer::Reader::fresh:
            break;
    }
    return audiofile::moveReaderTo(file, 0);
}

// Describes the stream, then offers it to each indexer in turn; the first to succeed settles the
// packet table and the cookie. If none does, indexEveryPacket counts the packets. Client callbacks
// must already be set in file, since opening the demuxer reads the stream.
OSStatus open(OpaqueAudioFileID& file) {
    auto demuxer = std::make_unique<Demuxer>();
    if (OSStatus status = audiofile::openDemuxer(file, *demuxer)) return status;
    const AVCodecParameters& parameters = *demuxer->audio().codecpar;
    if (OSStatus status = describe(file, parameters)) return status;
    // Taken before the loop because parameters refers into the first demuxer, which the loop may
    // replace. It must not be used after that point.
    const ffmpeg::StreamCookie given = ffmpeg::cookieOf(parameters);
    for (const Indexer* indexer : kIndexers) {
        if (!indexer->fits(file, *demuxer)) continue;
        // Each attempt works on its own copy, so whatever a failed indexer did to the cookie does
        // not reach the next one.
        ffmpeg::StreamCookie cookie = given;
        if (indexer->index(file, *demuxer, cookie)) {
            file.cookie = ffmpeg::serialize(cookie);
            return startReading(file, std::move(demuxer), indexer->reader);
        }
        // A failed attempt may have left part of a table, and the next one has to start from an
        // empty one.
        file.packets.clear();
        file.maxPacketSize = 0;
        // An indexer that leaves the demuxer alone has not moved its position, so the same one can
        // serve the next attempt.
        if (!indexer->readsDemuxer) continue;
        // A failed read ends the open with its own status instead of being taken for a format the
        // indexer could not handle.
        if (demuxer->readStatus != noErr) return demuxer->readStatus;
        // Counted from the first packet again, on a demuxer of its own.
        demuxer = std::make_unique<Demuxer>();
        if (OSStatus status = audiofile::openDemuxer(file, *demuxer)) return status;
    }
    ffmpeg::StreamCookie cookie = given;
    if (OSStatus status = audiofile::indexEveryPacket(file, *demuxer, cookie)) return status;
    // Damage is fatal only when no packet was found. Otherwise the file opens with the packets it
    // has, and AudioFileReadPackets reports the damage when a read runs past them.
    if (file.packetCount == 0 && file.damaged) return kAudioFileInvalidFileError;
    file.cookie = ffmpeg::serialize(cookie);
    return file.pcm ? noErr : audiofile::moveReaderTo(file, 0);
}

// Converts in place between a packet number and a frame position, id choosing the direction. For
// compressed data it uses file.firstFrames, which holds the first frame of each packet and one
// more entry for the end.
OSStatus translate(const OpaqueAudioFileID& file, AudioFilePropertyID id,
                   AudioFramePacketTranslation& t) {
    if (file.pcm) {
        if (id == kAudioFilePropertyFrameToPacket) {
            // Only negative positions are refused for PCM; one past the end is translated like any
            // other.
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
        // A decode begun at a later packet loses decoderStartSkip frames at its start, but one
        // begun at packet 0 does not. With packets of 1024 frames and a skip of 100, packet 0
        // starts at 0 and packet 1 at 1124.
        return first[static_cast<size_t>(p)] + (p > 0 ? file.decoderStartSkip : 0);
    };
    if (id == kAudioFilePropertyPacketToFrame) {
        // packetCount itself is accepted and gives the position from the table's end entry.
        if (t.mPacket < 0 || t.mPacket > file.packetCount)
            return kAudioFileInvalidPacketOffsetError;
        t.mFrame = startOf(t.mPacket);
        return noErr;
    }
    if (t.mFrame < 0 || first.empty()) return kAudioFileInvalidPacketOffsetError;
    // Without known frame positions the only usable start is packet 0, so the whole distance
    // becomes the offset, capped at what 32 bits can hold.
    if (!file.framesKnown) {
        t.mPacket = 0;
        t.mFrameOffsetInPacket = static_cast<UInt32>(std::min<SInt64>(t.mFrame, UINT32_MAX));
        return noErr;
    }
    // The last packet whose output starts at or before the frame (past the end: the end).
    auto at =
        std::upper_bound(first.begin(), first.end() - 1, t.mFrame - SInt64(file.decoderStartSkip));
    // With first = {0, 1024, 2048, 3072} and a skip of 100, frame 1100 is searched as 1000 and
    // gives packet 0 with offset 1100, since packet 1 would start only at 1124. Frame 1124 is
    // searched as 1024 and gives packet 1 with offset 0. The max keeps a frame smaller than the
    // skip at packet 0.
    t.mPacket = std::max<SInt64>(0, (at - first.begin()) - 1);
    if (startOf(t.mPacket) > t.mFrame) t.mPacket = 0;
    t.mFrameOffsetInPacket = static_cast<UInt32>(t.mFrame - startOf(t.mPacket));
    return noErr;
}

// Copies a fixed-size value out and sets the size to the bytes written. A larger buffer is fine;
// one too small is left untouched. memcpy is used because the caller's pointer need not be aligned
// for T.
template <typename T>
OSStatus putProperty(UInt32* ioDataSize, void* out, const T& value) {
    if (*ioDataSize < sizeof value) return kAudioFileBadPropertySizeError;
    std::memcpy(out, &value, sizeof value);
    *ioDataSize = sizeof value;
    return noErr;
}

}  // namespace

// The handle is handed over only after open succeeds. Until then the unique_ptr owns it, so a
// failure frees it and leaves *outAudioFile null.
OSStatus AudioFileOpenWithCallbacks(void* inClientData, AudioFile_ReadProc inReadFunc,
                                    AudioFile_WriteProc /*inWriteFunc*/,
                                    AudioFile_GetSizeProc inGetSizeFunc,
                                    AudioFile_SetSizeProc /*inSetSizeFunc*/,
                                    AudioFileTypeID /*inFileTypeHint*/, AudioFileID* outAudioFile) {
    if (!inReadFunc || !inGetSizeFunc || !outAudioFile) return kAudio_ParamError;
    *outAudioFile = nullptr;
    auto file = std::make_unique<OpaqueAudioFileID>();
    if (!file->packet) return kAudio_MemFullError;
    // These must be in place before open, which reads the stream through them.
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
            // The one size that depends on the file; it is 0 when there is no cookie.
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
    // No property here can be set by the caller.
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
            // Zeroed at the start, so the fields other than the valid frame count are reported as
            // 0.
            AudioFilePacketTableInfo info{};
            if (file.pcm) {
                info.mNumberValidFrames = file.packetCount;
            } else if (file.decodedFrames >= 0) {
                info.mNumberValidFrames = file.decodedFrames;
            } else {
                for (const audiofile::PacketInfo& p : file.packets)
                    info.mNumberValidFrames += p.frames;
            }
            return putProperty(ioDataSize, outPropertyData, info);
        }
        case kAudioFilePropertyFrameToPacket:
        case kAudioFilePropertyPacketToFrame: {
            // Checked before the copy in, because here the caller's buffer is input as well as
            // output.
            if (*ioDataSize < sizeof(AudioFramePacketTranslation))
                return kAudioFileBadPropertySizeError;
            // Working on a local copy leaves the caller's buffer unchanged when translate fails.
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

// Reads up to *ioNumPackets packets into a buffer of *ioNumBytes bytes and reports through both
// what was delivered. A read cut short by the buffer succeeds; one cut short by the end of the
// data returns an error status along with the packets it did get.
OSStatus AudioFileReadPackets(AudioFileID inAudioFile, bool /*inUseCache*/, UInt32* ioNumBytes,
                              AudioStreamPacketDescription* outPacketDescriptions,
                              SInt64 inStartingPacket, UInt32* ioNumPackets, void* outBuffer) {
    if (!inAudioFile || !ioNumPackets || !ioNumBytes || (!outBuffer && *ioNumPackets > 0))
        return kAudio_ParamError;
    OpaqueAudioFileID& file = *inAudioFile;
    // AudioFileLearnAhead takes the same lock, so the two never work on the reader's state at
    // once.
    std::lock_guard lock(file.readMutex);
    // Both inputs are saved before being zeroed, so each error return below reports nothing
    // delivered.
    UInt32 wanted = *ioNumPackets;
    UInt32 capacity = *ioNumBytes;
    *ioNumPackets = 0;
    *ioNumBytes = 0;
    if (inStartingPacket < 0) return kAudioFileInvalidPacketOffsetError;
    // A start past the last packet gives 0 rather than a negative count.
    SInt64 available = std::max<SInt64>(0, file.packetCount - inStartingPacket);
    auto count = static_cast<UInt32>(std::min<SInt64>(wanted, available));
    UInt32 bytes = 0;
    auto* out = static_cast<std::uint8_t*>(outBuffer);
    OSStatus status;
    bool limited = false;
    if (file.pcm) {
        // Whole packets only: 1022 bytes hold 255 packets of 4 bytes.
        UInt32 fit = capacity / file.description.mBytesPerPacket;
        if (fit < count) {
            // Returning zero packets with success would leave a caller looping without progress.
            if (fit == 0) return kAudio_ParamError;
            count = fit;
            limited = true;
        }
        status = audiofile::readPcm(file, inStartingPacket, count, out);
        if (status == noErr) bytes = count * file.description.mBytesPerPacket;
    } else {
        UInt32 asked = count;
        status = audiofile::readCompressed(file, inStartingPacket, count, capacity, bytes,
                                           outPacketDescriptions, out);
        // readCompressed lowers count when fewer packets are delivered than asked for, and that
        // alone is not treated as the end of the file.
        limited = count < asked;
    }
    if (status != noErr) return status;
    *ioNumPackets = count;
    *ioNumBytes = bytes;
    // In a file of 100 packets, asking for 20 from packet 90 delivers 10 and returns the
    // end-of-file status, so callers must look at the counts even when the status is not noErr.
    if (count < wanted && !limited)
        return file.damaged ? kAudioFileInvalidFileError : kAudioFileEndOfFileError;
    return noErr;
}

// Lets the file extend what it knows within a byte budget, under the read lock. The size
// comparison is skipped when sizeAtOpen is negative.
bool AudioFileLearnAhead(AudioFileID inAudioFile, UInt32 inByteBudget) {
    if (!inAudioFile || inByteBudget == 0) return false;
    OpaqueAudioFileID& file = *inAudioFile;
    std::lock_guard lock(file.readMutex);
    // Counted from a header: a stream whose size changed is not the one counted.
    if (file.sizeAtOpen >= 0 && file.sizeProc(file.client) != file.sizeAtOpen) return false;
    return audiofile::learnAhead(file, inByteBudget);
}

void AudioFileRetain(AudioFileID inAudioFile) {
    // Relaxed order is enough, since the caller must already have a hold that keeps the object
    // alive.
    if (inAudioFile) inAudioFile->holds.fetch_add(1, std::memory_order_relaxed);
}

// Replaces any earlier callback, and null means none. It takes no lock, so it has to be set before
// another thread could make the last close.
OSStatus AudioFileSetReleaseProc(AudioFileID inAudioFile, AudioFile_ReleaseProc inReleaseProc,
                                 void* inReleaseData) {
    if (!inAudioFile) return kAudio_ParamError;
    inAudioFile->releaseProc = inReleaseProc;
    inAudioFile->releaseData = inReleaseData;
    return noErr;
}

OSStatus AudioFileClose(AudioFileID inAudioFile) {
    if (!inAudioFile) return kAudio_ParamError;
    // fetch_sub returns the count before the subtraction, so 1 marks the last hold. The acquire
    // and release order makes what other threads did before their own close visible here before
    // the delete.
    if (inAudioFile->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return noErr;
    // Copied out first because they live in the object about to be deleted. The callback runs
    // after the delete, so it can free what the file's client callbacks were using.
    AudioFile_ReleaseProc release = inAudioFile->releaseProc;
    void* data = inAudioFile->releaseData;
    delete inAudioFile;
    if (release) release(data);
    return noErr;
}
