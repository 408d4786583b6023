/*
 * Answers property calls for an open audio file and holds the rules that reading and writing
 * share. Getting, setting and size queries switch on the property id, and ids not handled here go
 * to the virtual extra-property methods, which a kind of file may override. The client format is
 * kept twice, as the caller's description and as the sample form used for conversion, and
 * setClientFormat replaces both together. It refuses a change once framesHavePassed reports true.
 */
#include "audio/ExtAudioFileObject.h"

#include <cstring>

namespace extaudio {

// One channel gives the mono tag, two the stereo tag, and other counts go into the low bits of the
// discrete tag, so 6 becomes 147 << 16 | 6. The description count stays 0, which is why copying
// the header alone returns a complete layout.
AudioChannelLayout layoutFor(UInt32 channels) {
    AudioChannelLayout layout{};
    layout.mChannelLayoutTag = channels == 1   ? kAudioChannelLayoutTag_Mono
                               : channels == 2 ? kAudioChannelLayoutTag_Stereo
                                               : kAudioChannelLayoutTag_DiscreteInOrder | channels;
    return layout;
}

}  // namespace extaudio

namespace {

// The size is passed apart from the type because a channel layout is returned without its trailing
// description array. On entry *ioSize is the room the caller has; on success it becomes the bytes
// written, and on failure it is left alone.
template <typename T>
OSStatus copyOut(const T& value, UInt32 size, UInt32* ioSize, void* outData) {
    if (!ioSize || !outData || *ioSize < size) return kExtAudioFileError_InvalidPropertySize;
    std::memcpy(outData, &value, size);
    *ioSize = size;
    return noErr;
}

}  // namespace

// A result of 0 marks an id this file does not have; getPropertyInfo turns it into an error.
UInt32 OpaqueExtAudioFile::propertySize(ExtAudioFilePropertyID id) const {
    switch (id) {
        case kExtAudioFileProperty_FileDataFormat:
        case kExtAudioFileProperty_ClientDataFormat:
            return sizeof(AudioStreamBasicDescription);
        case kExtAudioFileProperty_FileChannelLayout:
        case kExtAudioFileProperty_ClientChannelLayout:
            return kAudioChannelLayoutHeaderSize;
        case kExtAudioFileProperty_FileLengthFrames:
            return sizeof(SInt64);
        default:
            return extraPropertySize(id);
    }
}

OSStatus OpaqueExtAudioFile::getPropertyInfo(ExtAudioFilePropertyID id, UInt32* outSize,
                                             bool* outWritable) {
    UInt32 size = propertySize(id);
    if (size == 0) return kExtAudioFileError_InvalidProperty;
    if (outSize) *outSize = size;
    if (outWritable) {
        *outWritable = id == kExtAudioFileProperty_ClientDataFormat ||
                       id == kExtAudioFileProperty_ClientChannelLayout ||
                       id == kExtAudioFileProperty_ConverterConfig ||
                       id == kExtAudioFileProperty_MetadataTag ||
                       id == kExtAudioFileProperty_CoverArt;
    }
    return noErr;
}

OSStatus OpaqueExtAudioFile::getProperty(ExtAudioFilePropertyID id, UInt32* ioSize, void* outData) {
    switch (id) {
        case kExtAudioFileProperty_FileDataFormat:
            return copyOut(mFileFormat, sizeof mFileFormat, ioSize, outData);
        case kExtAudioFileProperty_ClientDataFormat:
            if (!mClientFormat) return kExtAudioFileError_NonPCMClientFormat;
            return copyOut(*mClientFormat, sizeof mFileFormat, ioSize, outData);
        case kExtAudioFileProperty_FileChannelLayout:
            return copyOut(extaudio::layoutFor(mFileFormat.mChannelsPerFrame),
                           kAudioChannelLayoutHeaderSize, ioSize, outData);
        case kExtAudioFileProperty_ClientChannelLayout: {
            // Until a client format is set, the file's own channel count stands in for it.
            UInt32 channels =
                mClientFormat ? mClientFormat->mChannelsPerFrame : mFileFormat.mChannelsPerFrame;
            return copyOut(extaudio::layoutFor(channels), kAudioChannelLayoutHeaderSize, ioSize,
                           outData);
        }
        case kExtAudioFileProperty_FileLengthFrames:
            return copyOut(lengthFrames(), sizeof(SInt64), ioSize, outData);
        default:
            return getExtraProperty(id, ioSize, outData);
    }
}

OSStatus OpaqueExtAudioFile::setProperty(ExtAudioFilePropertyID id, UInt32 size, const void* data) {
    switch (id) {
        case kExtAudioFileProperty_ClientDataFormat:
            return setClientFormat(size, data);
        case kExtAudioFileProperty_ClientChannelLayout:
            return setClientLayout(size, data);
        case kExtAudioFileProperty_FileDataFormat:
        case kExtAudioFileProperty_FileChannelLayout:
        case kExtAudioFileProperty_FileLengthFrames:
            return kExtAudioFileError_InvalidProperty;
        default:
            return setExtraProperty(id, size, data);
    }
}

OSStatus OpaqueExtAudioFile::setClientFormat(UInt32 size, const void* data) {
    if (size != sizeof(AudioStreamBasicDescription) || !data)
        return kExtAudioFileError_InvalidPropertySize;
    // Converters and queues are built from the client format on first use, so a later change would
    // no longer match them.
    if (framesHavePassed()) return kExtAudioFileError_InvalidOperationOrder;
    AudioStreamBasicDescription format;
    std::memcpy(&format, data, sizeof format);
    if (format.mFormatID != kAudioFormatLinearPCM) return kExtAudioFileError_NonPCMClientFormat;
    auto client = extaudio::clientSamplesFor(format);
    if (!client) return kExtAudioFileError_InvalidDataFormat;
    // Both are assigned only after the checks have passed, so a refused format leaves the earlier
    // one in force.
    mClientFormat = format;
    mClient = client;
    return noErr;
}

OSStatus OpaqueExtAudioFile::setClientLayout(UInt32 size, const void* data) {
    if (size < kAudioChannelLayoutHeaderSize || !data)
        return kExtAudioFileError_InvalidPropertySize;
    AudioChannelLayout layout;
    // Only the header is copied: the caller may pass no more than that, and the descriptions
    // themselves are not looked at.
    std::memcpy(&layout, data, kAudioChannelLayoutHeaderSize);
    // The stereo tag (101 << 16 | 2) masked with 0xFFFF gives 2. Tag 0 carries no count, so the
    // number of descriptions is taken instead.
    UInt32 channels = layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelDescriptions
                          ? layout.mNumberChannelDescriptions
                          : AudioChannelLayoutTag_GetNumberOfChannels(layout.mChannelLayoutTag);
    UInt32 clientChannels =
        mClientFormat ? mClientFormat->mChannelsPerFrame : mFileFormat.mChannelsPerFrame;
    // Frames pass in channel order; a layout can only confirm the count.
    return channels == clientChannels ? noErr : kExtAudioFileError_InvalidChannelMap;
}

OSStatus OpaqueExtAudioFile::read(UInt32*, AudioBufferList*) {
    return kExtAudioFileError_InvalidOperationOrder;
}

// A kind of file that does not override this refuses the call, as the reader does for writes.
OSStatus OpaqueExtAudioFile::write(UInt32, const AudioBufferList*) {
    return kExtAudioFileError_InvalidOperationOrder;
}
