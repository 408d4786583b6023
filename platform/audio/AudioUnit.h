#pragma once
// Audio units: the file player, the stereo mixer and the default output, their
// properties and parameters. Units are made by a graph (AUGraph.h) and reached through
// the handle AUGraphGetNodeInfo gives.
#include "audio/AudioFile.h"
#include "audio/AudioTypes.h"

using AudioUnit = struct OpaqueAudioUnit*;
using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;

struct SMPTETime {
    std::int16_t mSubframes;
    std::int16_t mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    std::int16_t mHours;
    std::int16_t mMinutes;
    std::int16_t mSeconds;
    std::int16_t mFrames;
};

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};
static_assert(sizeof(AudioTimeStamp) == 64);

constexpr UInt32 kAudioTimeStampSampleTimeValid = 1;

struct ScheduledAudioFileRegion;
using ScheduledAudioFileRegionCompletionProc = void (*)(void* userData,
                                                        ScheduledAudioFileRegion* region,
                                                        OSStatus result);

// One stretch of a scheduled file. mFramesToPlay may run past the file's end; the
// region then ends with the file.
struct ScheduledAudioFileRegion {
    AudioTimeStamp mTimeStamp;
    ScheduledAudioFileRegionCompletionProc mCompletionProc;
    void* mCompletionProcUserData;
    AudioFileID mAudioFile;
    UInt32 mLoopCount;
    SInt64 mStartFrame;
    UInt32 mFramesToPlay;
};

// Scopes.
constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

// Properties.
constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;  // 40 bytes
// The file player's files: an array of AudioFileID (this player takes one).
constexpr AudioUnitPropertyID kAudioUnitProperty_ScheduledFileIDs = 3310;
// A ScheduledAudioFileRegion; replaces the region scheduled before.
constexpr AudioUnitPropertyID kAudioUnitProperty_ScheduledFileRegion = 3311;
// UInt32 frames to decode before returning; 0 lets the unit choose.
constexpr AudioUnitPropertyID kAudioUnitProperty_ScheduledFilePrime = 3312;
// An AudioTimeStamp; sample time -1 starts with the next render cycle.
constexpr AudioUnitPropertyID kAudioUnitProperty_ScheduleStartTimeStamp = 3316;
// An AudioTimeStamp whose sample time counts the frames played since the last start.
constexpr AudioUnitPropertyID kAudioUnitProperty_CurrentPlayTime = 3302;

// Parameters of the stereo mixer: volume 0 to 1 per input, and of the output.
constexpr AudioUnitParameterID kStereoMixerParam_Volume = 0;

// Statuses.
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
constexpr OSStatus kAudioUnitErr_InvalidFile = -10871;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioUnitErr_Initialized = -10849;
constexpr OSStatus kAudioUnitErr_InvalidParameterValue = -66743;

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);

// inBufferOffsetInFrames is accepted for completeness; the value applies from the next
// render cycle.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);

// The file player: drops its schedule and its play time.
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
