#pragma once
// FFmpeg behind the audio services: owners for its objects, the codec <-> format-ID map
// and its errors as four-character statuses. Only platform/audio (and its tests) include this.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cstddef>
#include <memory>

#include "audio/AudioTypes.h"

namespace ffmpeg {

// The most a stream description may say: no real recording goes beyond, and buffers the
// services size by them (a frame's bytes, a second of frames) would be gigabytes. A
// larger rate would also have the resampler build its filters for seconds.
constexpr Float64 kHighestSampleRate = 768000;
constexpr UInt32 kMostChannels = 512;  // as many as FFmpeg's decoders take
// The most a conversion may raise the rate: each decoded frame is converted whole, and a
// 1 Hz WAV read at 44.1 kHz made 725 MB of one frame. Real files start at 8 kHz, 24 times
// short of 192 kHz.
constexpr int kMostRateIncrease = 64;

struct FormatContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
// An AVIOContext and the buffer it reads into (which libavformat may reallocate).
struct IOContextDeleter {
    void operator()(AVIOContext* io) const {
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Resampler = std::unique_ptr<SwrContext, SwrContextDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using IOContext = std::unique_ptr<AVIOContext, IOContextDeleter>;

// The format ID a codec's stream is described with; 0 when it has none.
AudioFormatID formatIdOf(AVCodecID codec);

// The decoder for a compressed format ID; AV_CODEC_ID_NONE when there is none.
AVCodecID codecIdOf(AudioFormatID format);

// True for the raw PCM codecs a linear-PCM description can say.
bool isLinearPcm(AVCodecID codec);

// The linear-PCM flags (float, big-endian, signed, packed) of a raw PCM codec.
AudioFormatFlags pcmFlagsOf(AVCodecID codec);

// The PCM codec that reads samples laid out as a linear-PCM description says, or
// AV_CODEC_ID_NONE when no codec reads that layout.
AVCodecID pcmCodecFor(const AudioStreamBasicDescription& d);

// The largest single allocation FFmpeg may make, set for the whole process before a file
// is opened: a file of two kilobytes can claim a sample table of a hundred million entries,
// and the demuxer would ask for gigabytes at once. Real files stay far below (the index of a
// day of AAC is about 90 MB); a larger request fails, and so does the file.
constexpr size_t kLargestAllocation = size_t{256} << 20;
void capAllocations();

// An FFmpeg error as the status the services report: its four characters when it is a
// tag, else the given fallback. Read failures of the callbacks keep their own status.
OSStatus statusOf(int averror, OSStatus fallback);

}  // namespace ffmpeg
