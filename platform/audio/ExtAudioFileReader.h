#pragma once
// An audio file opened for reading: demuxed and decoded by FFmpeg, converted (and
// resampled) into the client format while it is read.
#include <memory>
#include <string>
#include <vector>

#include "audio/ExtAudioFileObject.h"
#include "audio/ExtFileView.h"

namespace extaudio {

class ExtAudioFileReader final : public OpaqueExtAudioFile {
public:
    static OSStatus open(const std::string& path, std::unique_ptr<ExtAudioFileReader>& out);

    OSStatus read(UInt32* ioFrames, AudioBufferList* ioData) override;
    OSStatus tell(SInt64* outFrames) override;

protected:
    bool framesHavePassed() const override { return mFramesDelivered > 0 || mResampler; }
    SInt64 lengthFrames() const override { return mLengthFrames; }

private:
    ExtAudioFileReader() = default;
    OSStatus prepareConversion();
    // Decodes and converts until the queue holds `frames` or the source ends.
    OSStatus fill(int frames);
    OSStatus decodeNext();
    OSStatus convertIntoQueue(const AVFrame* frame);

    std::unique_ptr<FileView> mView;  // outlives the container that reads through it
    ffmpeg::FormatContext mContainer;
    ffmpeg::CodecContext mDecoder;
    ffmpeg::Resampler mResampler;
    FifoPtr mQueue;  // converted frames in the client's sample format
    ffmpeg::Frame mFrame;
    ffmpeg::Packet mPacket;
    std::vector<std::uint8_t> mNative;
    int mStream = -1;
    SInt64 mLengthFrames = 0;
    SInt64 mFramesDelivered = 0;  // client frames
    bool mPassThrough = false;    // decoded samples go to the queue unconverted
    // What the converter was set up for; a decoded frame must match it.
    int mInputFormat = -1;
    int mInputRate = 0;
    int mInputChannels = 0;
    bool mDecoderDrained = false;
    bool mResamplerFlushed = false;
};

}  // namespace extaudio
