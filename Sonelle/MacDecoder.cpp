/*
 * Turns an encoded stream into blocks of 16-bit PCM by pulling it through an audio file and a
 * converter. Open wraps the Java source and OpenAudio builds the chain on it: the file reads
 * through callbacks on the source, and the converter gets its input through
 * AudioConverterReadCallback, which works on mReadState. Each Decode runs the converter once into
 * mOutputBuffer and copies the block out. Close takes the chain down, and the null mConverter it
 * leaves makes Decode refuse.
 */
#include "MacDecoder.h"

#include <cstdio>
#include <cstring>

#include "audio/AudioFormat.h"

namespace {

template <typename T>
OSStatus fileProperty(AudioFileID file, AudioFilePropertyID id, T& value) {
    UInt32 size = sizeof value;
    return AudioFileGetProperty(file, id, &size, &value);
}

template <typename T>
OSStatus converterProperty(AudioConverterRef converter, AudioConverterPropertyID id, T& value) {
    UInt32 size = sizeof value;
    return AudioConverterGetProperty(converter, id, &size, &value);
}

// The codec configuration the file carries goes to the converter before the first fill.
OSStatus passMagicCookie(AudioFileID file, AudioConverterRef converter) {
    // The cookie's length differs between files, so it is asked for first; 0 means there is none
    // to pass on and counts as success.
    UInt32 size = 0;
    OSStatus status =
        AudioFileGetPropertyInfo(file, kAudioFilePropertyMagicCookieData, &size, nullptr);
    if (status != noErr || size == 0) return status;
    std::vector<std::uint8_t> cookie(size);
    status = AudioFileGetProperty(file, kAudioFilePropertyMagicCookieData, &size, cookie.data());
    if (status != noErr) {
        LogFailure("AudioFileGetProperty(kAudioFilePropertyMagicCookieData)", status);
        return status;
    }
    status = AudioConverterSetProperty(converter, kAudioConverterDecompressionMagicCookie, size,
                                       cookie.data());
    if (status != noErr)
        LogFailure("AudioConverterSetProperty(kAudioConverterDecompressionMagicCookie)", status);
    return status;
}

}  // namespace

MacDecoder::MacDecoder(JNIEnv* env, jobject decoderObject)
    : mEnv(env), mDecoderObject(decoderObject) {}

MacDecoder::~MacDecoder() {
    Close(false);
}

int MacDecoder::Open(jobject dataSource) {
    mDataSource = std::make_unique<JavaDataSource>(mEnv, dataSource);
    if (mDataSource->Open() != 0) {
        Close(true);
        return -1;
    }
    int status = OpenAudio();
    if (status != 0) Close(true);
    return status;
}

int MacDecoder::OpenAudio() {
    // The write and set-size callbacks are null because the stream is only read. The type hint 0
    // leaves it to the platform to recognise the file type.
    OSStatus status = AudioFileOpenWithCallbacks(mDataSource.get(), AudioFileReadCallback, nullptr,
                                                 AudioFileSizeCallback, nullptr, 0, &mAudioFile);
    if (status != noErr) {
        LogFailure("AudioFileOpenWithCallbacks()", status);
        return status;
    }
    mSourceFormat = {};
    status = fileProperty(mAudioFile, kAudioFilePropertyDataFormat, mSourceFormat);
    if (status != noErr) {
        fprintf(stderr, "AudioFileGetProperty(kAudioFilePropertyDataFormat) failed with err=%i\n",
                static_cast<int>(status));
        return status;
    }
    PrintAudioStreamBasicDescrInfo("Src format: ", mSourceFormat);

    // Rate and channel count are taken from the source, so the converter neither resamples nor
    // mixes channels.
    AudioStreamBasicDescription requested{};
    requested.mSampleRate = mSourceFormat.mSampleRate;
    requested.mChannelsPerFrame = mSourceFormat.mChannelsPerFrame;
    requested.mFormatID = kAudioFormatLinearPCM;
    requested.mBitsPerChannel = 16;
    if (mSourceFormat.mFormatID == kAudioFormatLinearPCM) {
        requested.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        fprintf(stderr, "mOutputFormat.mFormatFlags=%i\n",
                static_cast<int>(requested.mFormatFlags));
    }
    UInt32 size = sizeof requested;
    AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &size, &requested);
    mOutputFormat = requested;

    status = AudioConverterNew(&mSourceFormat, &requested, &mConverter);
    if (status != noErr) {
        LogFailure("AudioConverterNew()", status);
        PrintAudioStreamBasicDescrInfo("Dest format:", requested);
        return status;
    }
    status = passMagicCookie(mAudioFile, mConverter);
    if (status != noErr) return status;
    // The converter may have settled details of the format, so mOutputFormat is replaced by what
    // it will deliver; the output buffer's figures below rest on it.
    status =
        converterProperty(mConverter, kAudioConverterCurrentOutputStreamDescription, mOutputFormat);
    if (status != noErr) {
        fprintf(stderr,
                "AudioConverterGetProperty(kAudioConverterCurrentOutputStreamDescription) failed "
                "with err=%i\n",
                static_cast<int>(status));
        return status;
    }
    PrintAudioStreamBasicDescrInfo("Dest format:", mOutputFormat);

    // A request reads only as many packets as fit; a single packet larger than the
    // buffer gets a buffer of its size.
    UInt32 maxPacketSize = 0;
    status = fileProperty(mAudioFile, kAudioFilePropertyMaximumPacketSize, maxPacketSize);
    if (status != noErr) {
        LogFailure("AudioFileGetProperty(kAudioFilePropertyMaximumPacketSize)", status);
        return status;
    }
    // mReadState keeps a raw pointer into this vector, so the vector must not be resized while the
    // converter is in use.
    mInputBuffer.assign(std::max(kBufferSize, maxPacketSize), 0);
    mReadState.mAudioFile = mAudioFile;
    mReadState.mNextPacket = 0;
    mReadState.mInputBuffer = mInputBuffer.data();
    mReadState.mInputBufferSize = static_cast<UInt32>(mInputBuffer.size());
    mReadState.mMaxPacketSize = maxPacketSize;

    mOutputBufferSize = kBufferSize;
    // With a fixed packet size the count follows directly: 16-bit stereo takes 4 bytes per packet,
    // so one fill asks for 32768 / 4 = 8192 packets.
    if (mOutputFormat.mBytesPerPacket != 0) {
        mPacketsPerFill = kBufferSize / mOutputFormat.mBytesPerPacket;
    } else {
        UInt32 maxOutputPacket = 0;
        status = converterProperty(mConverter, kAudioConverterPropertyMaximumOutputPacketSize,
                                   maxOutputPacket);
        if (status != noErr || maxOutputPacket == 0) {
            fprintf(stderr,
                    "AudioConverterGetProperty(kAudioConverterPropertyMaximumOutputPacketSize) "
                    "failed with err=%i\n",
                    static_cast<int>(status));
            // A maximum of 0 can come with noErr; returning that would report success, and going
            // on would divide by zero.
            return status != noErr ? status : kAudioConverterErr_PropertyNotSupported;
        }
        // Packets of varying size are counted by the largest, so a fill always fits. A maximum of
        // 40000 bytes grows the buffer to 40000 and gives one packet per fill. The descriptions
        // are sized only here, and Decode passes them on only when there are some.
        if (maxOutputPacket > kBufferSize) mOutputBufferSize = maxOutputPacket;
        mPacketsPerFill = mOutputBufferSize / maxOutputPacket;
        mOutputPacketDescriptions.resize(mPacketsPerFill);
    }
    mOutputBuffer.assign(mOutputBufferSize, 0);
    return 0;
}

int MacDecoder::Decode(void* destination, int& length) {
    if (!mConverter) {  // closed: nothing to decode from
        length = 0;
        return kAudio_ParamError;
    }
    // Built anew for every call, because the converter overwrites mDataByteSize: room on entry,
    // bytes produced on return. The packet count works the same way.
    AudioBufferList list{
        1, {{mSourceFormat.mChannelsPerFrame, mOutputBufferSize, mOutputBuffer.data()}}};
    UInt32 packets = mPacketsPerFill;
    OSStatus status = AudioConverterFillComplexBuffer(
        mConverter, AudioConverterReadCallback, &mReadState, &packets, &list,
        mOutputPacketDescriptions.empty() ? nullptr : mOutputPacketDescriptions.data());
    if (status != noErr) {
        LogFailure("AudioConverterFillComplexBuffer()", status);
        return status;
    }
    if (packets == 0) {
        fprintf(stderr, "EOF reached\n");
        length = 0;
        return kEndOfStream;
    }
    UInt32 bytes = list.mBuffers[0].mDataByteSize;
    // By now the converter has moved past this block, so the caller needs room for a whole one
    // from the first call: up to mOutputBufferSize bytes.
    if (bytes > static_cast<UInt32>(length)) {
        fprintf(stderr, "pcm buffer too small\n");
        return kDestinationTooSmall;
    }
    std::memcpy(destination, mOutputBuffer.data(), bytes);
    length = static_cast<int>(bytes);
    return 0;
}

// Each handle becomes null once released, so a second Close, or the destructor after a Close, does
// not release it again. With false the source is kept, and a later Close(true) can still close it.
void MacDecoder::Close(bool closeDataSource) {
    if (closeDataSource && mDataSource) {
        mDataSource->Close();
        mDataSource.reset();
    }
    if (mAudioFile) {
        AudioFileClose(mAudioFile);
        mAudioFile = nullptr;
    }
    if (mConverter) {
        AudioConverterDispose(mConverter);
        mConverter = nullptr;
    }
    mReadState.mAudioFile = nullptr;
    mOutputBuffer = {};
    mOutputPacketDescriptions = {};
}
