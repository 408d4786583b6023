// A FLAC stream of one block size from its STREAMINFO, without reading its packets: the
// count from the total of samples, each packet's time stamp from its number (the frame
// headers number them so), and the largest frame the encoder noted. It does not fit
// where the header leaves any of them open; the packets are then counted one by one.
#include <algorithm>
#include <cstring>

#include "file/Indexer.h"

namespace audiofile {

namespace {

constexpr SInt64 kShortestFrame = 9;

// FLAC in its own container, whose time stamps count samples.
bool isFlac(const OpaqueAudioFileID& file, const Demuxer& d) {
    const AVStream& stream = d.audio();
    const AVCodecParameters& p = *stream.codecpar;
    return p.codec_id == AV_CODEC_ID_FLAC && std::strcmp(file.inputFormat->name, "flac") == 0 &&
           p.extradata_size >= 34 && stream.time_base.num == 1 &&
           stream.time_base.den == p.sample_rate;
}

bool indexFromStreamInfo(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie&) {
    const AVCodecParameters& p = *d.audio().codecpar;
    const std::uint8_t* info = p.extradata;
    UInt32 minBlock = AV_RB16(info), maxBlock = AV_RB16(info + 2);
    UInt32 maxFrame = AV_RB24(info + 7);
    SInt64 samples = static_cast<SInt64>(AV_RB64(info + 10) & ((1ULL << 36) - 1));
    if (minBlock != maxBlock || minBlock < 16 || maxFrame == 0 || samples <= 0) return false;
    SInt64 count = (samples + minBlock - 1) / minBlock;
    // No more frames than the stream can hold, before any is noted: a frame is at least
    // its header, a byte a channel and its check sum.
    SInt64 size = file.sizeProc(file.client);
    if (count > size / kShortestFrame) return false;
    file.packets.reserve(static_cast<size_t>(count));
    for (SInt64 i = 0; i < count; ++i) {
        SInt64 first = i * minBlock;
        auto frames = static_cast<UInt32>(std::min<SInt64>(minBlock, samples - first));
        file.packets.push_back({0, frames, -1, first});
    }
    file.packetCount = count;
    file.maxPacketSize = UInt32(std::min<SInt64>(maxFrame, size));
    noteFrames(file, ffmpeg::cookieOf(p));
    file.seekable = true;  // by time stamp
    file.sizeAtOpen = size;
    return true;
}

}  // namespace

const Indexer kFlacIndexer{isFlac, indexFromStreamInfo, false, Indexer::Reader::fresh};

}  // namespace audiofile
