/*
 * Fills the unset fields of a caller's stream description in place. The single entry point checks
 * the property and the buffer size, then picks the linear PCM or the compressed path by format ID.
 * Zero means "not given", so most nonzero values survive. Nothing is kept between calls.
 */
#include "audio/AudioFormat.h"

namespace {

bool isInterleaved(const AudioStreamBasicDescription& d) {
    return (d.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
}

OSStatus completeLinearPCM(AudioStreamBasicDescription& d) {
    // Flags count as unset only when all are zero. A caller who sets just the non-interleaved flag
    // gets no defaults added to it.
    if (d.mFormatFlags == 0) {
        d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                         kAudioFormatFlagsNativeEndian;
    }
    // The order matters from here: bits give the bytes per frame, and those give the bytes per
    // packet.
    if (d.mBitsPerChannel == 0) d.mBitsPerChannel = 16;
    if (d.mFramesPerPacket == 0) d.mFramesPerPacket = 1;
    if (d.mFramesPerPacket != 1) return kAudioFormatUnsupportedDataFormatError;
    // Rounds up to whole bytes, so 20 bits take 3.
    UInt32 bytesPerSample = (d.mBitsPerChannel + 7) / 8;
    if (d.mBytesPerFrame == 0) {
        // Without interleaving a frame counts one channel: 16-bit stereo gives 4 bytes
        // interleaved, 2 otherwise.
        d.mBytesPerFrame = bytesPerSample * (isInterleaved(d) ? d.mChannelsPerFrame : 1);
    }
    if (d.mBytesPerPacket == 0) d.mBytesPerPacket = d.mBytesPerFrame;
    return noErr;
}

// Frames in one packet of a compressed format, as its bit stream fixes them.
UInt32 framesPerPacketOf(AudioFormatID format) {
    switch (format) {
        case kAudioFormatMPEG4AAC:
            return 1024;
        case kAudioFormatMPEGLayer1:
            return 384;
        case kAudioFormatMPEGLayer2:
        case kAudioFormatMPEGLayer3:
            return 1152;
        case kAudioFormatALAC:
            return 4096;
        case kAudioFormatOpus:
            return 960;
        case kAudioFormatFLAC:
        case kAudioFormatVorbis:
            return 0;  // variable: the stream says per packet
        default:
            // Zero already means a variable length, so an unknown format needs a value of its own.
            return ~0u;
    }
}

OSStatus completeCompressed(AudioStreamBasicDescription& d) {
    UInt32 frames = framesPerPacketOf(d.mFormatID);
    if (frames == ~0u) return kAudioFormatUnsupportedDataFormatError;
    // A count the caller gave is kept, such as 2048 for AAC.
    if (d.mFramesPerPacket == 0) d.mFramesPerPacket = frames;
    // Variable-size packets: no fixed bytes per packet or frame, no bit depth.
    d.mBytesPerPacket = 0;
    d.mBytesPerFrame = 0;
    return noErr;
}

}  // namespace

OSStatus AudioFormatGetProperty(AudioFormatPropertyID inPropertyID, UInt32 /*inSpecifierSize*/,
                                const void* /*inSpecifier*/, UInt32* ioPropertyDataSize,
                                void* outPropertyData) {
    if (inPropertyID != kAudioFormatProperty_FormatInfo)
        return kAudioFormatUnsupportedPropertyError;
    if (!ioPropertyDataSize || !outPropertyData ||
        *ioPropertyDataSize != sizeof(AudioStreamBasicDescription)) {
        return kAudioFormatBadPropertySizeError;
    }
    auto& description = *static_cast<AudioStreamBasicDescription*>(outPropertyData);
    return description.mFormatID == kAudioFormatLinearPCM ? completeLinearPCM(description)
                                                          : completeCompressed(description);
}
