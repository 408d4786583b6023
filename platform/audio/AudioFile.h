#pragma once
// The audio-file service: opens a stream of any supported container through read and
// size callbacks (the format is recognised from the bytes) and hands out its packets.
#include "audio/AudioTypes.h"

using AudioFileID = struct OpaqueAudioFileID*;

using AudioFile_ReadProc = OSStatus (*)(void* inClientData, SInt64 inPosition, UInt32 requestCount,
                                        void* buffer, UInt32* actualCount);
using AudioFile_WriteProc = OSStatus (*)(void* inClientData, SInt64 inPosition, UInt32 requestCount,
                                         const void* buffer, UInt32* actualCount);
using AudioFile_GetSizeProc = SInt64 (*)(void* inClientData);
using AudioFile_SetSizeProc = OSStatus (*)(void* inClientData, SInt64 inSize);

// Properties.
constexpr AudioFilePropertyID kAudioFilePropertyDataFormat = fourCharCode("dfmt");  // 40 bytes
constexpr AudioFilePropertyID kAudioFilePropertyAudioDataPacketCount = fourCharCode("pcnt");  // 8
// UInt32: the largest packet in bytes; a buffer for N packets needs N times this.
constexpr AudioFilePropertyID kAudioFilePropertyMaximumPacketSize = fourCharCode("psze");
// The frames of the whole stream, for formats whose packets vary in length
// (mFramesPerPacket 0). Only mNumberValidFrames is filled.
constexpr AudioFilePropertyID kAudioFilePropertyPacketTableInfo = fourCharCode("pnfo");
struct AudioFilePacketTableInfo {
    SInt64 mNumberValidFrames;
    SInt32 mPrimingFrames;
    SInt32 mRemainderFrames;
};
// Frame and packet positions, in the frames a decode from the start puts out (what the
// container trims not counted). FrameToPacket: mFrame in; the packet whose output holds
// it and the frame's offset in that output out. PacketToFrame: mPacket in; the frame its
// output starts at out. Where a decode can begin only at some packets (Ogg: those its
// pages' granule positions place), FrameToPacket gives the last of them at or before the
// frame, and PacketToFrame of any other is kAudioFileInvalidPacketOffsetError.
constexpr AudioFilePropertyID kAudioFilePropertyFrameToPacket = fourCharCode("frpk");
constexpr AudioFilePropertyID kAudioFilePropertyPacketToFrame = fourCharCode("pkfr");
struct AudioFramePacketTranslation {
    SInt64 mFrame;
    SInt64 mPacket;
    UInt32 mFrameOffsetInPacket;
};
// UInt32: frames a decoder must decode and drop before a position it jumps to, beyond
// the packet before it (the codec's own pre-roll; 0 for most).
constexpr AudioFilePropertyID kAudioFilePropertySeekPrerollFrames = fourCharCode("prol");
// What a converter needs beyond the stream description to decode these packets as the
// file means them (codec configuration, encoder delay and padding to drop). Opaque: hand
// it to the converter's kAudioConverterDecompressionMagicCookie before the first fill.
constexpr AudioFilePropertyID kAudioFilePropertyMagicCookieData = fourCharCode("mgic");

// Statuses.
constexpr OSStatus kAudioFileUnspecifiedError = static_cast<OSStatus>(fourCharCode("wht?"));
constexpr OSStatus kAudioFileUnsupportedFileTypeError = static_cast<OSStatus>(fourCharCode("typ?"));
constexpr OSStatus kAudioFileUnsupportedDataFormatError =
    static_cast<OSStatus>(fourCharCode("fmt?"));
constexpr OSStatus kAudioFileUnsupportedPropertyError = static_cast<OSStatus>(fourCharCode("pty?"));
constexpr OSStatus kAudioFileBadPropertySizeError = static_cast<OSStatus>(fourCharCode("!siz"));
constexpr OSStatus kAudioFileInvalidFileError = static_cast<OSStatus>(fourCharCode("dta?"));
constexpr OSStatus kAudioFileInvalidPacketOffsetError = static_cast<OSStatus>(fourCharCode("pck?"));
constexpr OSStatus kAudioFileNotOpenError = -38;
constexpr OSStatus kAudioFileEndOfFileError = eofErr;
constexpr OSStatus kAudioFilePositionError = -40;
constexpr OSStatus kAudioFileFileNotFoundError = fnfErr;

// No write or set-size callback is needed for reading; inFileTypeHint 0 means "from the bytes".
OSStatus AudioFileOpenWithCallbacks(void* inClientData, AudioFile_ReadProc inReadFunc,
                                    AudioFile_WriteProc inWriteFunc,
                                    AudioFile_GetSizeProc inGetSizeFunc,
                                    AudioFile_SetSizeProc inSetSizeFunc,
                                    AudioFileTypeID inFileTypeHint, AudioFileID* outAudioFile);

OSStatus AudioFileGetPropertyInfo(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID,
                                  UInt32* outDataSize, UInt32* isWritable);

OSStatus AudioFileGetProperty(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID,
                              UInt32* ioDataSize, void* outPropertyData);

// Reads up to *ioNumPackets packets from inStartingPacket into outBuffer, which holds
// *ioNumBytes bytes; on return *ioNumPackets and *ioNumBytes say what was read. Reading
// stops before a packet that does not fit: a packet larger than the maximum packet size
// (the bytes changed since opening) is kAudioFileInvalidFileError, a buffer too small for
// the first packet kAudio_ParamError. kAudioFileEndOfFileError at the end, with fewer or
// no packets. outPacketDescriptions may be null for constant-size packets. Reads of one
// file from several threads take turns.
OSStatus AudioFileReadPackets(AudioFileID inAudioFile, bool inUseCache, UInt32* ioNumBytes,
                              AudioStreamPacketDescription* outPacketDescriptions,
                              SInt64 inStartingPacket, UInt32* ioNumPackets, void* outBuffer);

// Gives up the caller's hold on the file; it goes once every hold is given up.
OSStatus AudioFileClose(AudioFileID inAudioFile);

// Extensions for readers on other threads: a reader that may outlive its owner's
// AudioFileClose holds the file (and so its client) until it is done with it.
void AudioFileRetain(AudioFileID inAudioFile);
// Extension for readers with time to spare (their buffer full): learns where more packets
// lie, so that a seek finds them known, reading about inByteBudget bytes of the stream at
// most. An MP3 counted from its header learns its frames' positions walking ahead of the
// seeks that need them. False once nothing is left to learn (or the file cannot tell).
bool AudioFileLearnAhead(AudioFileID inAudioFile, UInt32 inByteBudget);
// Called once, on whichever thread gives up the last hold, after the file is gone:
// the client data the callbacks read through may be released then.
using AudioFile_ReleaseProc = void (*)(void* inReleaseData);
OSStatus AudioFileSetReleaseProc(AudioFileID inAudioFile, AudioFile_ReleaseProc inReleaseProc,
                                 void* inReleaseData);
