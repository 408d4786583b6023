#pragma once
// An audio file created for writing: client frames are converted and resampled into
// the encoder's format, encoded and muxed by FFmpeg; the header goes out with the
// first frame (so the bit rate and tags set before it count), the trailer at the end.
#include <memory>
#include <string>
#include <vector>

#include "audio/ExtAudioFileObject.h"

namespace extaudio {
class ExtAudioFileWriter;
}

// The writer's encoder as callers reach it.
struct OpaqueExtAudioConverter {
    extaudio::ExtAudioFileWriter* file;
};

namespace extaudio {

// Room for converted samples in any sample layout, planar or packed.
struct SampleBuffer {
    std::vector<std::vector<std::uint8_t>> planes;
    std::vector<std::uint8_t*> pointers;

    void reserve(AVSampleFormat format, int channels, int frames);
};

class ExtAudioFileWriter final : public OpaqueExtAudioFile {
public:
    static OSStatus create(const std::string& path, AudioFileTypeID type,
                           const AudioStreamBasicDescription& format, UInt32 flags,
                           std::unique_ptr<ExtAudioFileWriter>& out);

    OSStatus write(UInt32 frames, const AudioBufferList* data) override;
    OSStatus tell(SInt64* outFrames) override;
    OSStatus finish() override;
    OSStatus setEncoderProperty(AudioConverterPropertyID id, UInt32 size, const void* data);

protected:
    bool framesHavePassed() const override { return mStarted; }
    SInt64 lengthFrames() const override;
    UInt32 extraPropertySize(ExtAudioFilePropertyID id) const override;
    OSStatus getExtraProperty(ExtAudioFilePropertyID id, UInt32* ioSize, void* outData) override;
    OSStatus setExtraProperty(ExtAudioFilePropertyID id, UInt32 size, const void* data) override;

private:
    ExtAudioFileWriter() = default;
    OSStatus setMetadataTag(UInt32 size, const void* data);
    OSStatus setCoverArt(UInt32 size, const void* data);
    OSStatus start();
    OSStatus addCoverStream();
    OSStatus writeCover();
    OSStatus prepareResampler();
    OSStatus resampleIntoQueue(const std::uint8_t* native, int frames);
    OSStatus encodeQueued(bool all);
    OSStatus encode(const AVFrame* frame);
    OSStatus fail(OSStatus status);

    OutputContextPtr mContainer;
    ffmpeg::CodecContext mEncoder;
    ffmpeg::Resampler mResampler;
    FifoPtr mQueue;  // resampled frames in the encoder's format
    ffmpeg::Frame mFrame;
    ffmpeg::Packet mPacket;
    AVStream* mStream = nullptr;
    AVStream* mCoverStream = nullptr;
    OpaqueExtAudioConverter mConverter{this};
    std::vector<std::uint8_t> mNative;
    SampleBuffer mResampled;
    std::vector<std::uint8_t> mCover;
    AVCodecID mCoverCodec = AV_CODEC_ID_NONE;
    int mCoverWidth = 0;
    int mCoverHeight = 0;
    AudioFileTypeID mType = 0;
    SInt64 mBitRate = 0;
    SInt64 mClientFramesIn = 0;
    SInt64 mNextPts = 0;
    OSStatus mFailure = noErr;  // sticky: the file cannot be completed after it
    bool mStarted = false;
    bool mPassThrough = false;  // client samples go to the queue unconverted
};

}  // namespace extaudio
