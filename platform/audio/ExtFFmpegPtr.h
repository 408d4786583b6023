#pragma once
// Owners for the FFmpeg objects of the extended audio file service that the shared
// FFmpeg support does not have: an output container and a sample queue.
#include <memory>

#include "audio/FFmpegSupport.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace extaudio {

struct OutputContextFree {
    void operator()(AVFormatContext* context) const {
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;

}  // namespace extaudio
