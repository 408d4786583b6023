#pragma once
// The callbacks through which the audio services pull bytes and packets, and the
// diagnostics the player and the decoder share.
#include <cstdint>
#include <vector>

#include "audio/AudioConverter.h"
#include "audio/AudioFile.h"

// Audio-file callbacks; the client data is the DataSource.
OSStatus AudioFileReadCallback(void* inClientData, SInt64 inPosition, UInt32 requestCount,
                               void* buffer, UInt32* actualCount);
SInt64 AudioFileSizeCallback(void* inClientData);

// The status's four bytes, most significant first, then a zero byte; buffer >= 5 bytes.
void OSStatusToCStr(OSStatus status, char* buffer);

void PrintAudioStreamBasicDescrInfo(const char* label, const AudioStreamBasicDescription& d);

// "<step> failed with err=<four characters> (<decimal>)"
void LogFailure(const char* step, OSStatus status);

// What the converter callback reads from, one per decoder.
struct AudioFileReadState {
    AudioFileID mAudioFile = nullptr;
    SInt64 mNextPacket = 0;
    void* mInputBuffer = nullptr;
    UInt32 mInputBufferSize = 0;
    UInt32 mMaxPacketSize = 0;  // so that a request's packets fit the input buffer
    UInt32 mChannels = 0;       // of the packets, as the source describes them
    std::vector<AudioStreamPacketDescription> mPacketDescriptions;  // this decoder's own
};

// The converter's input callback; the user data is the AudioFileReadState.
OSStatus AudioConverterReadCallback(AudioConverterRef inAudioConverter, UInt32* ioNumberDataPackets,
                                    AudioBufferList* ioData,
                                    AudioStreamPacketDescription** outDataPacketDescription,
                                    void* inUserData);
