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
    // Decode's answers besides 0 and the platform's statuses.
    static constexpr int kEndOfStream = kAudioFileEndOfFileError;
    static constexpr int kDestinationTooSmall = -20;

    MacDecoder(JNIEnv* env, jobject decoderObject);
    // Releases what Close has not (without calling the host's close).
    ~MacDecoder();
    MacDecoder(const MacDecoder&) = delete;
    MacDecoder& operator=(const MacDecoder&) = delete;

    int Open(jobject dataSource);
    // length: room in destination on entry, bytes written on return. 0, kEndOfStream at
    // the end, kDestinationTooSmall, or the platform's status.
    int Decode(void* destination, int& length);
    void Close(bool closeDataSource);

private:
    int OpenAudio();

    JNIEnv* mEnv;
    jobject mDecoderObject;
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
