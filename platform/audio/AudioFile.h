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

// Reads up to *ioNumPackets packets from inStartingPacket into outBuffer; on return
// *ioNumPackets and *outNumBytes say what was read. kAudioFileEndOfFileError at the end,
// with fewer or no packets. outPacketDescriptions may be null for constant-size packets.
OSStatus AudioFileReadPackets(AudioFileID inAudioFile, bool inUseCache, UInt32* outNumBytes,
                              AudioStreamPacketDescription* outPacketDescriptions,
                              SInt64 inStartingPacket, UInt32* ioNumPackets, void* outBuffer);

OSStatus AudioFileClose(AudioFileID inAudioFile);
