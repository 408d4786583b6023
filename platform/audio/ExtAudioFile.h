#pragma once
// The extended audio file service: audio files read and written in a client format of
// the caller's choosing. Reading converts from the file's own format; writing converts,
// resamples and encodes into it. Files are named by path references (files/Files.h).
#include <cstddef>

#include "audio/AudioConverter.h"
#include "audio/AudioTypes.h"
#include "files/Files.h"

using ExtAudioFileRef = struct OpaqueExtAudioFile*;
using ExtAudioFilePropertyID = UInt32;

// The encoder behind an output file, reached through kExtAudioFileProperty_AudioConverter.
// It is the file's own object (valid until the file is disposed), not a stand-alone
// converter, so it has its own setter.
using ExtAudioConverterRef = struct OpaqueExtAudioConverter*;

// Channel layouts: the tag's low 16 bits give the channel count.
using AudioChannelLayoutTag = UInt32;
struct AudioChannelDescription {
    UInt32 mChannelLabel;
    UInt32 mChannelFlags;
    Float32 mCoordinates[3];
};
struct AudioChannelLayout {
    AudioChannelLayoutTag mChannelLayoutTag;
    UInt32 mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    AudioChannelDescription mChannelDescriptions[1];  // as many as the count says
};
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_UseChannelDescriptions = 0;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Mono = (100u << 16) | 1;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Stereo = (101u << 16) | 2;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_DiscreteInOrder = 147u << 16;
constexpr UInt32 AudioChannelLayoutTag_GetNumberOfChannels(AudioChannelLayoutTag tag) {
    return tag & 0xFFFF;
}
// Size of a layout with no channel descriptions.
constexpr UInt32 kAudioChannelLayoutHeaderSize = offsetof(AudioChannelLayout, mChannelDescriptions);

// Output file types.
constexpr AudioFileTypeID kAudioFileAIFFType = fourCharCode("AIFF");      // 16-bit big-endian PCM
constexpr AudioFileTypeID kAudioFileAAC_ADTSType = fourCharCode("adts");  // AAC in ADTS frames
constexpr AudioFileTypeID kAudioFileMPEG4Type = fourCharCode("mp4f");     // AAC in MPEG-4

// Creation flags.
constexpr UInt32 kAudioFileFlags_EraseFile = 1;

// Properties.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileDataFormat = fourCharCode("ffmt");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileChannelLayout = fourCharCode("fclo");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ClientDataFormat = fourCharCode("cfmt");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ClientChannelLayout = fourCharCode("cclo");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_AudioConverter = fourCharCode("acnv");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ConverterConfig = fourCharCode("accf");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileLengthFrames = fourCharCode("#frm");
// Output metadata, MPEG-4 files only, set before the first write.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_MetadataTag = fourCharCode("mtag");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_CoverArt = fourCharCode("covr");

// One text tag: key "title", "artist", "album" or "genre"; value in UTF-8.
struct ExtAudioFileMetadataTag {
    const char* key;
    const char* value;
};

// A JPEG or PNG picture, recognised from its bytes.
struct ExtAudioFileCoverArt {
    const void* data;
    UInt32 size;
};

// Statuses.
constexpr OSStatus kExtAudioFileError_InvalidProperty = -66561;
constexpr OSStatus kExtAudioFileError_InvalidPropertySize = -66562;
constexpr OSStatus kExtAudioFileError_NonPCMClientFormat = -66563;
constexpr OSStatus kExtAudioFileError_InvalidChannelMap = -66564;
constexpr OSStatus kExtAudioFileError_InvalidOperationOrder = -66565;
constexpr OSStatus kExtAudioFileError_InvalidDataFormat = -66566;

// Opens the file for reading; the client format starts as the file's own when that is PCM.
OSStatus ExtAudioFileOpen(const FSRef* inFSRef, ExtAudioFileRef* outExtAudioFile);

// Creates inFileName (UTF-8) in inParentDir for writing: an AIFF file for 16-bit signed
// big-endian PCM, an ADTS or MPEG-4 file for 'aac '. The file exists, empty, on return.
// inChannelLayout may be null. Without kAudioFileFlags_EraseFile an existing file fails.
OSStatus ExtAudioFileCreateNew(const FSRef* inParentDir, const char* inFileName,
                               AudioFileTypeID inFileType,
                               const AudioStreamBasicDescription* inStreamDesc,
                               const AudioChannelLayout* inChannelLayout, UInt32 inFlags,
                               ExtAudioFileRef* outExtAudioFile);

// Closes the file; an output file is finished first (all frames encoded, trailer written).
OSStatus ExtAudioFileDispose(ExtAudioFileRef inExtAudioFile);

// Reads up to *ioNumberFrames client frames into the first buffer (interleaved client
// formats only); *ioNumberFrames is 0 only at the end of the file.
OSStatus ExtAudioFileRead(ExtAudioFileRef inExtAudioFile, UInt32* ioNumberFrames,
                          AudioBufferList* ioData);

// Writes inNumberFrames client frames; all of them are taken.
OSStatus ExtAudioFileWrite(ExtAudioFileRef inExtAudioFile, UInt32 inNumberFrames,
                           const AudioBufferList* ioData);

// Read or write position in frames of the file's own sample rate.
OSStatus ExtAudioFileTell(ExtAudioFileRef inExtAudioFile, SInt64* outFrameOffset);

OSStatus ExtAudioFileGetPropertyInfo(ExtAudioFileRef inExtAudioFile,
                                     ExtAudioFilePropertyID inPropertyID, UInt32* outSize,
                                     bool* outWritable);
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef inExtAudioFile,
                                 ExtAudioFilePropertyID inPropertyID, UInt32* ioPropertyDataSize,
                                 void* outPropertyData);
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef inExtAudioFile,
                                 ExtAudioFilePropertyID inPropertyID, UInt32 inPropertyDataSize,
                                 const void* inPropertyData);

// kAudioConverterEncodeBitRate (UInt32, bits per second) before the first frame is written.
OSStatus ExtAudioConverterSetProperty(ExtAudioConverterRef inConverter,
                                      AudioConverterPropertyID inPropertyID,
                                      UInt32 inPropertyDataSize, const void* inPropertyData);
