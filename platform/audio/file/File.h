#pragma once
// One open audio file: the host's callbacks, what opening learned of the stream (its
// description, cookie and packet index) and the demuxer that reads its packets. The
// indexers fill the index; the read engine serves packets from it.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CbrFramePositions.h"
#include "FFmpegSupport.h"
#include "MpegFrameWalk.h"
#include "OggStream.h"
#include "audio/AudioFile.h"

namespace audiofile {

struct PacketInfo {
    UInt32 size;
    UInt32 frames;
    SInt64 position;  // of the packet's bytes in the stream, as the demuxer reports it
    SInt64 dts;
};

// A run of PCM bytes in the stream; firstByte counts from the start of the audio data.
struct PcmSegment {
    SInt64 position;
    SInt64 firstByte;
    SInt64 size;
};

// Where the packets of an MP3 stream counted from its header start, learned on the way
// to each seek (Mp3Positions).
struct HeaderPositions {
    SInt64 known = 0;        // packets whose positions a walk from the start noted
    SInt64 firstFrame = -1;  // of packet 0
    SInt64 walkedTo = -1;    // where packet `known` starts
    std::optional<mpeg::CbrFramePositions> constantRate;  // the positions computed
    mpeg::StreamShape frameShape{};                       // what every frame's header shares
    std::vector<SInt64> anchors;  // of every packetsPerAnchor-th packet, from a table
    SInt64 packetsPerAnchor = 0;
    bool aheadStopped = false;  // learning ahead met frames that do not follow on
};

struct Demuxer;

}  // namespace audiofile

struct OpaqueAudioFileID {
    void* client = nullptr;
    AudioFile_ReadProc readProc = nullptr;
    AudioFile_GetSizeProc sizeProc = nullptr;
    SInt64 shownEnd = -1;  // where the demuxers see the stream end; -1: where it ends
    bool chunksWalked = false;

    const AVInputFormat* inputFormat = nullptr;
    AudioStreamBasicDescription description{};
    std::vector<std::uint8_t> cookie;
    bool pcm = false;
    SInt64 packetCount = 0;
    UInt32 maxPacketSize = 0;
    bool damaged = false;       // the index pass ended on broken data, not at the end
    SInt64 decodedFrames = -1;  // what a decode from the start puts out, where the packets'
                                // frames do not add up to it; -1: they do

    std::vector<audiofile::PacketInfo> packets;   // compressed
    std::vector<SInt64> firstFrames;              // compressed: where each packet's output starts
    std::vector<audiofile::PcmSegment> segments;  // linear PCM
    bool seekable = false;                        // packets have distinct, rising positions
    bool seekByTime = false;                      // and yet the demuxer is sent by time stamp
    bool positionsLater = false;                  // counted from a header; one pass finds positions
    SInt64 sizeAtOpen = -1;                       // of a stream counted from its header
    audiofile::HeaderPositions headerPositions;
    bool framesKnown = false;     // firstFrames is what a decoder puts out
    UInt32 decoderStartSkip = 0;  // dropped by a decoder begun past packet 0
    UInt32 seekPreroll = 0;
    std::unique_ptr<ogg::Stream> ogg;  // Ogg counted from its page headers

    std::unique_ptr<audiofile::Demuxer> reader;
    SInt64 nextPacket = 0;
    ffmpeg::Packet packet{av_packet_alloc()};
    bool held = false;  // `packet` is packet nextPacket, read but not handed out

    std::mutex readMutex;  // one read at a time: the reading demuxer is not shared
    std::atomic<int> holds{1};
    AudioFile_ReleaseProc releaseProc = nullptr;
    void* releaseData = nullptr;

    ~OpaqueAudioFileID();
};
