#pragma once
// Decodes a host stream into 16-bit linear PCM, one block per Decode, entirely on the
// calling thread.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "JavaDataSource.h"
#include "audio/AudioConverter.h"
#include "audio/AudioFile.h"
#include "src/callbacks.h"

class MacDecoder {
public:
    static constexpr UInt32 kBufferSize = 32768;

    // Keeps neither the environment nor the proxy object: both are valid only during the
    // export that made the decoder.
    MacDecoder() = default;
    // Releases what Close has not (without calling the host's close).
    ~MacDecoder();
    MacDecoder(const MacDecoder&) = delete;
    MacDecoder& operator=(const MacDecoder&) = delete;

    int Open(JNIEnv* env, jobject dataSource);
    // length: room in destination on entry, bytes written on return. 0, -39 at the end,
    // -20 when the destination is too small, or the platform's status.
    int Decode(void* destination, int& length);
    void Close(bool closeDataSource);

private:
    int OpenAudio();

    std::unique_ptr<JavaDataSource> mDataSource;
    AudioFileID mAudioFile = nullptr;
    AudioConverterRef mConverter = nullptr;
    AudioStreamBasicDescription mSourceFormat{};
    AudioStreamBasicDescription mOutputFormat{};
    std::vector<std::uint8_t> mInputBuffer;
    AudioFileReadState mReadState;
    std::vector<std::uint8_t> mOutputBuffer;
    UInt32 mOutputBufferSize = 0;
    UInt32 mPacketsPerFill = 0;
    std::vector<AudioStreamPacketDescription> mOutputPacketDescriptions;
};
