/*
 * Runs a conversion as a fixed series of steps over two open audio files. ConvertFile stores the
 * parameters and Convert opens the source, derives the output format from the source's channels,
 * creates the output, gives both files one shared PCM client format and copies frames in chunks.
 * The steps pass state through mSrcFile, mDestFile and mSrcFormat, so their order matters. When a
 * step or hook throws, ConvertFile closes both files, deletes an output this run created and
 * passes the exception on.
 */
#include "Utility/CAAudioFileConverter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Utility/CAStreamBasicDescription.h"
#include "Utility/CAXException.h"
#include "audio/AudioFormat.h"
#include "files/Files.h"

namespace {

// Used in the destructor and during failure handling, where a new exception would end the program
// or hide the first one, so an error is just a warning. Clearing the handle makes a second call
// harmless.
void DisposeQuietly(ExtAudioFileRef& file) {
    if (!file) return;
    OSStatus error = ExtAudioFileDispose(file);
    file = nullptr;
    if (error != noErr) CAXException::Warning("ExtAudioFileClose failed", error);
}

// A layout given by descriptions has one channel for each, or the format's count when there are
// none. Otherwise the number is encoded in the tag itself.
UInt32 ChannelsOf(const AudioChannelLayout& layout, const AudioStreamBasicDescription& format) {
    if (layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelDescriptions) {
        return layout.mNumberChannelDescriptions > 0 ? layout.mNumberChannelDescriptions
                                                     : format.mChannelsPerFrame;
    }
    return AudioChannelLayoutTag_GetNumberOfChannels(layout.mChannelLayoutTag);
}

}  // namespace

CAAudioFileConverter::~CAAudioFileConverter() {
    DisposeQuietly(mSrcFile);
    DisposeQuietly(mDestFile);
}

bool CAAudioFileConverter::Progress(SInt64, SInt64) {
    return false;
}

bool CAAudioFileConverter::ShouldTerminateConversion() {
    return false;
}

std::string CAAudioFileConverter::GenerateOutputFileName(const std::string& inputPath,
                                                         AudioFileTypeID type) {
    const char* extension = type == kAudioFileAIFFType       ? ".aiff"
                            : type == kAudioFileAAC_ADTSType ? ".aac"
                            : type == kAudioFileMPEG4Type    ? ".mp4"
                                                             : nullptr;
    if (!extension) throw CAXException("no output file name for this file type", paramErr);
    std::size_t slash = inputPath.rfind('/');
    std::size_t dot = inputPath.rfind('.');
    // The dot must follow the last slash with at least one character between them. "/a.b/song" has
    // its dot in a folder name and becomes "/a.b/song.mp4", while "/music/song.wav" becomes
    // "/music/song.mp4".
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? inputPath.substr(0, dot) : inputPath) + extension;
}

// Fills mSrcFormat as well as mSrcFile; the layout, output format and client format steps all
// depend on it.
void CAAudioFileConverter::OpenInputFile() {
    FSRef source;
    XThrowIfError(FSPathMakeRef(mParams.input.filePath.c_str(), &source, nullptr),
                  "locate audio file");
    XThrowIfError(ExtAudioFileOpen(&source, &mSrcFile), "ExtAudioFileOpen failed");
    UInt32 size = sizeof mSrcFormat;
    XThrowIfError(
        ExtAudioFileGetProperty(mSrcFile, kExtAudioFileProperty_FileDataFormat, &size, &mSrcFormat),
        "Couldn't get file's data format");
}

AudioChannelLayout CAAudioFileConverter::SourceLayout() {
    UInt32 size = 0;
    XThrowIfError(ExtAudioFileGetPropertyInfo(mSrcFile, kExtAudioFileProperty_FileChannelLayout,
                                              &size, nullptr),
                  "Couldn't get info about channel layout");
    // Only the header is kept: frames pass in the file's channel order.
    std::vector<std::uint8_t> bytes(std::max<UInt32>(size, sizeof(AudioChannelLayout)));
    XThrowIfError(ExtAudioFileGetProperty(mSrcFile, kExtAudioFileProperty_FileChannelLayout, &size,
                                          bytes.data()),
                  "Couldn't get channel layout");
    AudioChannelLayout layout;
    // The vector is at least as large as the struct, so this copy stays in bounds even when the
    // property is smaller.
    std::memcpy(&layout, bytes.data(), sizeof layout);
    layout.mNumberChannelDescriptions = 0;
    if (layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelDescriptions) {
        // The description count was just set to zero, so ChannelsOf answers with the source
        // format's channels: a six-channel file gets the discrete tag with 6 in it.
        layout.mChannelLayoutTag =
            kAudioChannelLayoutTag_DiscreteInOrder | ChannelsOf(layout, mSrcFormat);
    }
    return layout;
}

AudioStreamBasicDescription CAAudioFileConverter::CompleteOutputFormat(
    const AudioChannelLayout& layout) {
    AudioStreamBasicDescription dest = mParams.output.dataFormat;
    if (!(mParams.flags & kOpt_NoSanitizeOutputFormat)) {
        UInt32 channels = ChannelsOf(layout, mSrcFormat);
        dest.mChannelsPerFrame = channels;
        // The caller's byte sizes are for one channel: 16-bit samples come in as 2 bytes per frame
        // and leave as 4 for stereo. Sizes of 0, as in encoded formats, stay 0.
        dest.mBytesPerFrame *= channels;
        dest.mBytesPerPacket *= channels;
        UInt32 size = sizeof dest;
        // The format goes in partly filled, and the audio library completes what it can derive
        // from the format ID.
        XThrowIfError(
            AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &size, &dest),
            "get destination format info");
    }
    // This replaces any rate in the parameters, whether or not the format was completed above.
    dest.mSampleRate = kOutputSampleRate;
    return dest;
}

void CAAudioFileConverter::OpenOutputFile(const AudioStreamBasicDescription& destFormat,
                                          const AudioChannelLayout& layout) {
    const char* path = mParams.output.filePath->c_str();
    FSRef existing;
    // An existing file is removed first if overwriting is allowed; otherwise it is left alone and
    // no erase flag is passed.
    if ((mParams.flags & kOpt_OverwriteOutputFile) &&
        FSPathMakeRef(path, &existing, nullptr) == noErr) {
        XThrowIfError(FSDeleteObject(&existing), "delete output file");
    }
    FSRef parent;
    std::string name;
    XThrowIfError(FSPathMakeParentRef(path, &parent, &name), "locate output audio file");
    UInt32 createFlags = (mParams.flags & kOpt_OverwriteOutputFile) ? kAudioFileFlags_EraseFile : 0;
    XThrowIfError(ExtAudioFileCreateNew(&parent, name.c_str(), mParams.output.fileType, &destFormat,
                                        &layout, createFlags, &mDestFile),
                  "ExtAudioFileCreateNew failed");
    // Set after creation succeeds, so that cleanup does not delete a file this run did not make.
    mOutputCreated = true;
}

// Both files get the same client format, which lets CopyFrames hand the buffer from one to the
// other unchanged. The result refers to dest or mSrcFormat, so dest must outlive its use.
const AudioStreamBasicDescription& CAAudioFileConverter::ChooseClientFormat(
    const AudioStreamBasicDescription& dest, const AudioChannelLayout& layout) {
    // PCM out: the source converts while it is read; otherwise the output encodes.
    bool pcmOut = dest.mFormatID == kAudioFormatLinearPCM;
    const AudioStreamBasicDescription& client = pcmOut ? dest : mSrcFormat;
    // An encoded source can therefore be decoded to PCM, but not converted straight to another
    // encoded format.
    if (client.mFormatID != kAudioFormatLinearPCM) {
        throw CAXException(pcmOut ? "dest client format not PCM" : "source client format not PCM",
                           -1);
    }
    // The channel layout goes to the side that converts: the source for PCM output, the
    // destination when it encodes.
    ExtAudioFileRef converting = pcmOut ? mSrcFile : mDestFile;
    XThrowIfError(ExtAudioFileSetProperty(mSrcFile, kExtAudioFileProperty_ClientDataFormat,
                                          sizeof client, &client),
                  "Couldn't set client format");
    XThrowIfError(ExtAudioFileSetProperty(mDestFile, kExtAudioFileProperty_ClientDataFormat,
                                          sizeof client, &client),
                  "Couldn't set client format");
    XThrowIfError(ExtAudioFileSetProperty(converting, kExtAudioFileProperty_ClientChannelLayout,
                                          kAudioChannelLayoutHeaderSize, &layout),
                  "Couldn't set client channel layout");
    return client;
}

// Must follow ChooseClientFormat, because the output file has no converter until its client format
// is set.
void CAAudioFileConverter::SetEncoderBitRate() {
    ExtAudioConverterRef converter = nullptr;
    UInt32 size = sizeof converter;
    XThrowIfError(
        ExtAudioFileGetProperty(mDestFile, kExtAudioFileProperty_AudioConverter, &size, &converter),
        "Couldn't get file's AudioConverter");
    auto bitRate = static_cast<UInt32>(mParams.output.bitRate);
    XThrowIfError(ExtAudioConverterSetProperty(converter, kAudioConverterEncodeBitRate,
                                               sizeof bitRate, &bitRate),
                  "Couldn't set audio converter property");
    // A null configuration makes the file pick up the converter's changed settings; otherwise it
    // would go on with the state it read before.
    const void* noConfig = nullptr;
    XThrowIfError(ExtAudioFileSetProperty(mDestFile, kExtAudioFileProperty_ConverterConfig,
                                          sizeof noConfig, &noConfig),
                  "couldn't signal the file that the converter has changed");
}

void CAAudioFileConverter::CopyFrames(const AudioStreamBasicDescription& clientFormat) {
    SInt64 totalFrames = 0;
    UInt32 size = sizeof totalFrames;
    XThrowIfError(ExtAudioFileGetProperty(mSrcFile, kExtAudioFileProperty_FileLengthFrames, &size,
                                          &totalFrames),
                  "Couldn't get file's length");
    std::fprintf(stderr, "totalFrames=%i\n", static_cast<int>(static_cast<UInt32>(totalFrames)));

    std::vector<std::uint8_t> buffer(kReadBufferBytes);
    // As many frames as the buffer holds, never more.
    UInt32 framesPerRead = kReadBufferBytes / clientFormat.mBytesPerFrame;
    ComputeReadSize(framesPerRead);
    for (;;) {
        SInt64 position = 0;
        XThrowIfError(ExtAudioFileTell(mSrcFile, &position), "Couldn't get file's mark");
        if (Progress(position, totalFrames)) throw CAXException("user stopped", kConversionUserStopped);
        // Rebuilt for each pass because the read overwrites the byte size with what it delivered;
        // the frame count below is reset for the same reason.
        AudioBufferList chunk{1,
                              {{clientFormat.mChannelsPerFrame, kReadBufferBytes, buffer.data()}}};
        UInt32 frames = framesPerRead;
        XThrowIfError(ExtAudioFileRead(mSrcFile, &frames, &chunk), "Couldn't read audio file");
        // Zero frames marks the end of the source, so the loop does not rely on totalFrames.
        if (frames == 0) break;
        XThrowIfError(ExtAudioFileWrite(mDestFile, frames, &chunk), "Couldn't write audio file");
        if (ShouldTerminateConversion()) throw CAXException("canceled", kConversionCanceled);
    }
}

void CAAudioFileConverter::CloseFiles() {
    ExtAudioFileRef source = mSrcFile;
    // The member is cleared before the close that may throw, so cleanup cannot dispose of the same
    // handle twice.
    mSrcFile = nullptr;
    XThrowIfError(ExtAudioFileDispose(source), "ExtAudioFileClose failed");
    ExtAudioFileRef dest = mDestFile;
    mDestFile = nullptr;
    XThrowIfError(ExtAudioFileDispose(dest), "ExtAudioFileClose failed");
}

// Both files are closed before the output is looked up and deleted. Lookup and deletion errors are
// ignored, so the first failure is the one reported.
void CAAudioFileConverter::CleanUpAfterFailure() {
    DisposeQuietly(mSrcFile);
    DisposeQuietly(mDestFile);
    if (!mOutputCreated) return;
    FSRef output;
    if (FSPathMakeRef(mParams.output.filePath->c_str(), &output, nullptr) == noErr)
        FSDeleteObject(&output);
}

void CAAudioFileConverter::Convert() {
    PrepareConversion();
    OpenInputFile();
    std::fprintf(stderr, "AudioStreamBasicDescription: %s\n",
                 DescribeStream(mParams.output.dataFormat).c_str());
    AudioChannelLayout layout = SourceLayout();
    AudioStreamBasicDescription dest = CompleteOutputFormat(layout);
    OpenOutputFile(dest, layout);
    const AudioStreamBasicDescription& client = ChooseClientFormat(dest, layout);
    // A bit rate of -1 keeps the encoder's default, and PCM output has no encoder to set.
    if (dest.mFormatID != kAudioFormatLinearPCM && mParams.output.bitRate != -1)
        SetEncoderBitRate();
    // Runs with the output open and no frame written yet, the point at which a subclass can add
    // tags.
    BeginConversion();
    CopyFrames(client);
    EndConversion();
    CloseFiles();
}

void CAAudioFileConverter::ConvertFile(const ConversionParameters& parameters) {
    mParams = parameters;
    // Reset for each run; a flag left from an earlier conversion would let a failure delete the
    // wrong file.
    mOutputCreated = false;
    if (!mParams.output.filePath)
        mParams.output.filePath =
            GenerateOutputFileName(mParams.input.filePath, mParams.output.fileType);
    try {
        Convert();
    } catch (...) {
        CleanUpAfterFailure();
        throw;
    }
}
