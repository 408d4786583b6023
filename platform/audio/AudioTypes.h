/*
 * Defines the plain data that passes between the audio services and their callers: integer names,
 * format codes, flags and structures without behaviour. A stream description says how bytes divide
 * into packets, frames and channels, packet descriptions locate packets of varying size, and
 * buffer lists carry the sample memory. The structures cross the interface as raw bytes, so field
 * order and width are part of the contract.
 */
#pragma once
// Value types shared by the audio services: statuses, four-character codes, stream
// descriptions, packet descriptions and buffer lists, laid out as their callers expect
// (a stream description is 40 bytes, a packet description 16).
#include <cstdint>

#include "foundation/Status.h"

using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;
using Float32 = float;
using Float64 = double;

using AudioFormatID = UInt32;
using AudioFormatFlags = UInt32;
using AudioFileTypeID = UInt32;
using AudioFilePropertyID = UInt32;
using AudioConverterPropertyID = UInt32;
using AudioFormatPropertyID = UInt32;

constexpr OSStatus kAudio_ParamError = paramErr;
constexpr OSStatus kAudio_MemFullError = memFullErr;

struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    // Zero where packets vary in size, as for the compressed formats AudioFormat.cpp completes.
    UInt32 mBytesPerPacket;
    // Zero where the length varies from packet to packet, as with FLAC and Vorbis.
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};
// One 8-byte float and eight 4-byte fields. Property calls compare the caller's size with this, so
// a new field would break them.
static_assert(sizeof(AudioStreamBasicDescription) == 40);

struct AudioStreamPacketDescription {
    SInt64 mStartOffset;
    UInt32 mVariableFramesInPacket;
    UInt32 mDataByteSize;
};
static_assert(sizeof(AudioStreamPacketDescription) == 16);

struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

// Allocated longer than declared when there is more than one buffer: n buffers need the size of
// this struct plus n - 1 further AudioBuffer entries.
struct AudioBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];  // as many as mNumberBuffers says
};

// Format IDs.
constexpr AudioFormatID kAudioFormatLinearPCM = fourCharCode("lpcm");
constexpr AudioFormatID kAudioFormatMPEG4AAC = fourCharCode("aac ");
constexpr AudioFormatID kAudioFormatMPEGLayer1 = fourCharCode(".mp1");
constexpr AudioFormatID kAudioFormatMPEGLayer2 = fourCharCode(".mp2");
constexpr AudioFormatID kAudioFormatMPEGLayer3 = fourCharCode(".mp3");
constexpr AudioFormatID kAudioFormatALAC = fourCharCode("alac");
constexpr AudioFormatID kAudioFormatFLAC = fourCharCode("flac");
constexpr AudioFormatID kAudioFormatVorbis = fourCharCode("vorb");
constexpr AudioFormatID kAudioFormatOpus = fourCharCode("opus");

// Linear-PCM format flags.
constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1;
constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 2;
constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 4;
constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 8;
constexpr AudioFormatFlags kAudioFormatFlagIsAlignedHigh = 16;
constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 32;
constexpr AudioFormatFlags kAudioFormatFlagIsNonMixable = 64;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr AudioFormatFlags kAudioFormatFlagsNativeEndian = kAudioFormatFlagIsBigEndian;
#else
// Or-ing it in changes nothing here, so default PCM flags are 4 + 8 = 12, against 14 on a
// big-endian machine.
constexpr AudioFormatFlags kAudioFormatFlagsNativeEndian = 0;
#endif
