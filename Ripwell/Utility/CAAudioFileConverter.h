#pragma once
// File-to-file conversion: reads a source audio file and writes it, converted and
// encoded, into a new file at 44,100 Hz. Subclasses hook progress, cancel and the start
// of the conversion. Failures are thrown as CAXException with the step and its status.
#include <optional>
#include <string>

#include "audio/ExtAudioFile.h"

// The codes a conversion stops with when asked to: by the cancel hook, by the progress hook.
constexpr OSStatus kConversionCanceled = -8;
constexpr OSStatus kConversionUserStopped = userCanceledErr;

class CAAudioFileConverter {
public:
    enum {
        kOpt_OverwriteOutputFile = 1,
        kOpt_Verbose = 2,
        kOpt_CAFTag = 4,
        kOpt_NoSanitizeOutputFormat = 8,
    };

    static constexpr Float64 kOutputSampleRate = 44100.0;
    static constexpr UInt32 kReadBufferBytes = 65536;

    struct ConversionParameters {
        UInt32 flags = 0;
        struct {
            std::string filePath;
            ExtAudioFileRef audioFileHandle = nullptr;
            AudioChannelLayoutTag channelLayoutTag = 0;
        } input;
        struct {
            std::optional<std::string> filePath;  // absent: named after the input
            AudioFileTypeID fileType = 0;
            AudioStreamBasicDescription dataFormat{};
            SInt32 channels = -1;
            SInt32 bitRate = -1;
            SInt32 codecQuality = -1;
            SInt32 srcQuality = -1;
            SInt32 strategy = -1;
            SInt32 primeMethod = -1;
            AudioChannelLayoutTag channelLayoutTag = 0;
        } output;
    };

    CAAudioFileConverter() = default;
    CAAudioFileConverter(const CAAudioFileConverter&) = delete;
    CAAudioFileConverter& operator=(const CAAudioFileConverter&) = delete;
    virtual ~CAAudioFileConverter();

    // true stops the conversion ("user stopped").
    virtual bool Progress(SInt64 framesRead, SInt64 totalFrames);
    // Names the output after the input when the parameters give no output path.
    virtual std::string GenerateOutputFileName(const std::string& inputPath, AudioFileTypeID type);
    virtual void PrepareConversion() {}
    virtual void OpenInputFile();
    virtual void OpenOutputFile(const AudioStreamBasicDescription& destFormat,
                                const AudioChannelLayout& layout);
    virtual void ComputeReadSize(UInt32& framesPerRead) { (void)framesPerRead; }
    virtual void BeginConversion() {}
    virtual void EndConversion() {}
    // true stops the conversion after the chunk just written ("canceled").
    virtual bool ShouldTerminateConversion();

    void ConvertFile(const ConversionParameters& parameters);

protected:
    const ConversionParameters& Parameters() const { return mParams; }
    ExtAudioFileRef OutputFile() const { return mDestFile; }

private:
    void Convert();
    AudioChannelLayout SourceLayout();
    AudioStreamBasicDescription CompleteOutputFormat(const AudioChannelLayout& layout);
    const AudioStreamBasicDescription& ChooseClientFormat(const AudioStreamBasicDescription& dest,
                                                          const AudioChannelLayout& layout);
    void SetEncoderBitRate();
    void CopyFrames(const AudioStreamBasicDescription& clientFormat);
    void CloseFiles();
    void CleanUpAfterFailure();

    ConversionParameters mParams;
    ExtAudioFileRef mSrcFile = nullptr;
    ExtAudioFileRef mDestFile = nullptr;
    AudioStreamBasicDescription mSrcFormat{};
    bool mOutputCreated = false;
};
