/*
 * Feeds the audio services from a DataSource: an audio file fetches bytes and the size through the
 * first two callbacks, and a converter pulls packets from an audio file through the last. The
 * converter's packets land in the buffer of its AudioFileReadState, whose mNextPacket carries the
 * reading position from call to call. The other functions turn statuses and stream formats into
 * readable text for stderr.
 */
#include "callbacks.h"

#include <algorithm>
#include <cstdio>

#include "DataSource.h"

OSStatus AudioFileReadCallback(void* inClientData, SInt64 inPosition, UInt32 requestCount,
                               void* buffer, UInt32* actualCount) {
    auto* source = static_cast<DataSource*>(inClientData);
    if (!source) return -1;
    std::int64_t position = 0;
    if (source->Tell(position) != 0) return -1;
    std::int64_t size = 0;
    if (source->Size(size) != 0) return -1;
    // Sequential reads need no seek. After a seek the position is asked for again, because the
    // byte count below is worked out from where the source really stands.
    if (position != inPosition) {
        if (source->Seek(inPosition) != 0 || source->Tell(position) != 0) {
            fprintf(stderr, "AudioFileReadCallback() -2\n");
            return -2;
        }
    }
    // Both as unsigned 32-bit: a position past the end wraps and asks for everything.
    UInt32 left = static_cast<UInt32>(size) - static_cast<UInt32>(position);
    // With size 1000, position 900 and a request for 256, this asks for 100 bytes; exactly at the
    // end it asks for 0.
    int length = static_cast<int>(std::min(requestCount, left));
    if (source->Read(buffer, length) != 0) {
        fprintf(stderr, "AudioFileReadCallback() -3\n");
        return -3;
    }
    *actualCount = static_cast<UInt32>(length);
    return 0;
}

SInt64 AudioFileSizeCallback(void* inClientData) {
    auto* source = static_cast<DataSource*>(inClientData);
    std::int64_t size = 0;
    if (source) source->Size(size);
    return size;
}

void OSStatusToCStr(OSStatus status, char* buffer) {
    auto value = static_cast<std::uint32_t>(status);
    // The shifts are 24, 16, 8 and 0, so 0x66726565 becomes "free".
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>(value >> (24 - 8 * i));
    buffer[4] = 0;
}

void PrintAudioStreamBasicDescrInfo(const char* label, const AudioStreamBasicDescription& d) {
    char format[5];
    OSStatusToCStr(static_cast<OSStatus>(d.mFormatID), format);
    fprintf(stderr,
            "%s %s %ld bits/channel, %ld bytes/packet, %ld frames/packet, %ld bytes/frame, "
            "sampleRate=%.0f Hz, formatFlags=%i\n",
            label, format, static_cast<long>(d.mBitsPerChannel),
            static_cast<long>(d.mBytesPerPacket), static_cast<long>(d.mFramesPerPacket),
            static_cast<long>(d.mBytesPerFrame), d.mSampleRate, static_cast<int>(d.mFormatFlags));
}

void LogFailure(const char* step, OSStatus status) {
    char text[5];
    OSStatusToCStr(status, text);
    fprintf(stderr, "%s failed with err=%s (%i)\n", step, text, static_cast<int>(status));
}

OSStatus AudioConverterReadCallback(AudioConverterRef /*inAudioConverter*/,
                                    UInt32* ioNumberDataPackets, AudioBufferList* ioData,
                                    AudioStreamPacketDescription** outDataPacketDescription,
                                    void* inUserData) {
    auto& state = *static_cast<AudioFileReadState*>(inUserData);
    // Only as many packets as surely fit the input buffer.
    UInt32 fit = state.mInputBufferSize / std::max<UInt32>(1, state.mMaxPacketSize);
    // At least one packet is requested, even if the largest might not fit. A 32768-byte buffer
    // with packets of up to 1000 bytes allows 32.
    UInt32 packets = std::min(*ioNumberDataPackets, std::max<UInt32>(1, fit));
    AudioStreamPacketDescription* descriptions = nullptr;
    if (outDataPacketDescription) {
        // Grows but never shrinks. The converter receives a pointer into this vector, so it must
        // not be resized while the converter still uses the descriptions.
        if (state.mPacketDescriptions.size() < packets) state.mPacketDescriptions.resize(packets);
        descriptions = state.mPacketDescriptions.data();
    }
    UInt32 bytes = state.mInputBufferSize;
    OSStatus status = AudioFileReadPackets(state.mAudioFile, false, &bytes, descriptions,
                                           state.mNextPacket, &packets, state.mInputBuffer);
    // The end of the file is no failure: packets read up to it are still delivered, and zero
    // packets with noErr tell the converter that its input is finished.
    if (status == kAudioFileEndOfFileError) status = noErr;
    if (status != noErr) {
        LogFailure("AudioFileReadPackets()", status);
        *ioNumberDataPackets = 0;
        return status;
    }
    state.mNextPacket += packets;
    *ioNumberDataPackets = packets;
    if (outDataPacketDescription) *outDataPacketDescription = descriptions;
    ioData->mBuffers[0].mData = state.mInputBuffer;
    ioData->mBuffers[0].mDataByteSize = bytes;
    ioData->mBuffers[0].mNumberChannels = state.mChannels;
    return noErr;
}
