// Linear PCM whose header gives its length (WAV, AIFF, CAF): one run of bytes from the
// first frame, as far as the header says or the stream goes. It does not fit where the
// header does not say; the packets are then counted one by one.
#include <algorithm>

#include "file/Indexer.h"

namespace audiofile {

namespace {

bool isPcm(const OpaqueAudioFileID& file, const Demuxer&) {
    return file.pcm;
}

bool indexPcmFromHeader(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie&) {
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
    SInt64 size = demuxedSize(file);
    SInt64 bytesPerFrame = file.description.mBytesPerFrame;
    if (first < 0 || size <= first || bytesPerFrame == 0) return false;
    frames = std::min(frames, (size - first) / bytesPerFrame);
    if (frames <= 0) return false;
    file.segments = {{first, 0, frames * bytesPerFrame}};
    file.packetCount = frames;
    file.maxPacketSize = file.description.mBytesPerPacket;
    return true;
}

}  // namespace

const Indexer kPcmHeaderIndexer{isPcm, indexPcmFromHeader, true, Indexer::Reader::none};

}  // namespace audiofile
