#pragma once
// What every extended audio file has: its own stream description, the client format
// through which frames pass, and the properties that only need those.
#include <optional>

#include "audio/ExtAudioFile.h"
#include "audio/ExtFFmpegSamples.h"

struct OpaqueExtAudioFile {
    virtual ~OpaqueExtAudioFile() = default;

    OSStatus getPropertyInfo(ExtAudioFilePropertyID id, UInt32* outSize, bool* outWritable);
    OSStatus getProperty(ExtAudioFilePropertyID id, UInt32* ioSize, void* outData);
    OSStatus setProperty(ExtAudioFilePropertyID id, UInt32 size, const void* data);

    virtual OSStatus read(UInt32* ioFrames, AudioBufferList* ioData);
    virtual OSStatus write(UInt32 frames, const AudioBufferList* data);
    virtual OSStatus tell(SInt64* outFrames) = 0;
    // Called once by dispose: an output file is completed here.
    virtual OSStatus finish() { return noErr; }

protected:
    AudioStreamBasicDescription mFileFormat{};
    std::optional<AudioStreamBasicDescription> mClientFormat;
    std::optional<extaudio::ClientSamples> mClient;

    // The client format may change only while no frame has passed.
    virtual bool framesHavePassed() const = 0;
    virtual SInt64 lengthFrames() const = 0;
    // Properties a kind of file adds; 0 size means "not a property of this file".
    virtual UInt32 extraPropertySize(ExtAudioFilePropertyID) const { return 0; }
    virtual OSStatus getExtraProperty(ExtAudioFilePropertyID, UInt32*, void*) {
        return kExtAudioFileError_InvalidProperty;
    }
    virtual OSStatus setExtraProperty(ExtAudioFilePropertyID, UInt32, const void*) {
        return kExtAudioFileError_InvalidProperty;
    }

private:
    UInt32 propertySize(ExtAudioFilePropertyID id) const;
    OSStatus setClientFormat(UInt32 size, const void* data);
    OSStatus setClientLayout(UInt32 size, const void* data);
};

namespace extaudio {
// The layout an n-channel file reports.
AudioChannelLayout layoutFor(UInt32 channels);
}  // namespace extaudio
