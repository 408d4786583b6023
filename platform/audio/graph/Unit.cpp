/*
 * Holds the stream format of each input and output element and the input connections, and serves
 * the stream-format property from them. Reads and writes both go through FormatSlot, which turns a
 * scope and element into a slot or null. A write must then pass the virtual CheckFormat before it
 * is stored, so a derived unit changes what it takes by overriding that one method. SetProperty
 * refuses changes once the unit is initialised, so a format has to be set before Initialize or
 * after Uninitialize.
 */
#include "audio/graph/Unit.h"

namespace platform::audio {

AudioStreamBasicDescription FloatFormat(double rate, UInt32 channels, bool interleaved) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    if (!interleaved) format.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    // A non-interleaved format describes one channel's buffer, so the channel count stays out of
    // the frame size: stereo is 8 bytes a frame interleaved, 4 otherwise.
    format.mBytesPerFrame = interleaved ? 4 * channels : 4;
    format.mBytesPerPacket = format.mBytesPerFrame;
    return format;
}

bool IsInterleaved(const AudioStreamBasicDescription& format) {
    return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
}

// The sizes fixed here are the element counts that the later bounds checks rely on.
Unit::Unit(const ComponentDescription& description, UInt32 inputs, UInt32 outputs)
    : description_(description),
      inputFormats_(inputs, FloatFormat(44100, 2, false)),
      outputFormats_(outputs, FloatFormat(44100, 2, false)),
      inputs_(inputs, nullptr) {}

OSStatus Unit::Initialize() {
    initialized_ = true;
    return noErr;
}

AudioStreamBasicDescription* Unit::FormatSlot(AudioUnitScope scope, AudioUnitElement element) {
    auto& formats = scope == kAudioUnitScope_Input ? inputFormats_ : outputFormats_;
    // Any scope but input has picked the output formats above, so the global scope must be turned
    // away before the element is looked up.
    if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return nullptr;
    return element < formats.size() ? &formats[element] : nullptr;
}

const AudioStreamBasicDescription& Unit::Format(AudioUnitScope scope,
                                                AudioUnitElement element) const {
    // Unlike FormatSlot, this throws std::out_of_range for a missing element and reads any scope
    // but input as output.
    return scope == kAudioUnitScope_Input ? inputFormats_.at(element) : outputFormats_.at(element);
}

OSStatus Unit::CheckFormat(AudioUnitScope, const AudioStreamBasicDescription& format) const {
    bool interleaved = IsInterleaved(format);
    // The frame size has to agree with the layout: six channels need 24 bytes interleaved and 4
    // non-interleaved.
    bool ok = format.mFormatID == kAudioFormatLinearPCM &&
              (format.mFormatFlags & kAudioFormatFlagIsFloat) && format.mBitsPerChannel == 32 &&
              format.mFramesPerPacket == 1 && format.mChannelsPerFrame >= 1 &&
              format.mChannelsPerFrame <= 8 && format.mSampleRate > 0 &&
              format.mBytesPerFrame == (interleaved ? 4 * format.mChannelsPerFrame : 4);
    return ok ? noErr : kAudioUnitErr_FormatNotSupported;
}

OSStatus Unit::SetFormat(AudioUnitScope scope, AudioUnitElement element,
                         const AudioStreamBasicDescription& format) {
    AudioStreamBasicDescription* slot = FormatSlot(scope, element);
    if (!slot)
        return scope == kAudioUnitScope_Global ? kAudioUnitErr_InvalidScope
                                               : kAudioUnitErr_InvalidElement;
    // A refused format leaves the stored one as it was.
    if (OSStatus status = CheckFormat(scope, format)) return status;
    *slot = format;
    return noErr;
}

OSStatus Unit::ConnectInput(AudioUnitElement element, Unit* source) {
    if (element >= inputs_.size()) return kAudioUnitErr_InvalidElement;
    // The pointer is not owned, so the source must outlive the connection. Null puts the element
    // back to unconnected.
    inputs_[element] = source;
    return noErr;
}

OSStatus Unit::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           void* data, UInt32* size) {
    if (id != kAudioUnitProperty_StreamFormat) return kAudioUnitErr_InvalidProperty;
    AudioStreamBasicDescription* slot = FormatSlot(scope, element);
    if (!slot)
        return scope == kAudioUnitScope_Global ? kAudioUnitErr_InvalidScope
                                               : kAudioUnitErr_InvalidElement;
    return CopyOut(*slot, data, size);
}

OSStatus Unit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           const void* data, UInt32 size) {
    if (id != kAudioUnitProperty_StreamFormat) return kAudioUnitErr_InvalidProperty;
    AudioStreamBasicDescription format;
    if (!CopyIn(data, size, &format)) return kAudioUnitErr_InvalidPropertyValue;
    // The size is checked first, so a short buffer gives InvalidPropertyValue even on an
    // initialised unit.
    if (initialized_) return kAudioUnitErr_Initialized;
    return SetFormat(scope, element, format);
}

}  // namespace platform::audio
