#pragma once
// The base of the graph's units: stream formats per scope and element, the input
// connections, and the render entry the output pulls on the audio thread.
#include <vector>

#include "audio/AUGraph.h"

namespace platform::audio {

class Graph;

class Unit {
public:
    Unit(const ComponentDescription& description, UInt32 inputs, UInt32 outputs);
    virtual ~Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    const ComponentDescription& Description() const { return description_; }
    void SetGraph(Graph* graph) { graph_ = graph; }

    virtual OSStatus Initialize();
    virtual void Uninitialize() { initialized_ = false; }
    bool IsInitialized() const { return initialized_; }

    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                 AudioUnitElement element, void* data, UInt32* size);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                 AudioUnitElement element, const void* data, UInt32 size);
    virtual OSStatus GetParameter(AudioUnitParameterID, AudioUnitScope, AudioUnitElement,
                                  AudioUnitParameterValue*) {
        return kAudioUnitErr_InvalidParameter;
    }
    virtual OSStatus SetParameter(AudioUnitParameterID, AudioUnitScope, AudioUnitElement,
                                  AudioUnitParameterValue) {
        return kAudioUnitErr_InvalidParameter;
    }
    virtual OSStatus Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

    // Audio thread: `frames` frames of output element 0 into `out` (laid out as that
    // element's format says). *ended becomes true when nothing but silence will follow.
    virtual OSStatus Render(const AudioTimeStamp& time, UInt32 frames, AudioBufferList& out,
                            bool* ended) = 0;

    // The graph is about to start pulling, or has stopped pulling.
    virtual void GraphWillStart() {}
    virtual void GraphWillStop() {}
    // The output lost its device (a sound server gone) while running, with this status;
    // called with the render lock held.
    virtual void OutputLost(OSStatus) {}

    // Formats of the elements; the graph hands a source's output format on to the
    // destination's input before the destination is initialised.
    const AudioStreamBasicDescription& Format(AudioUnitScope scope, AudioUnitElement element) const;
    OSStatus ConnectInput(AudioUnitElement element, Unit* source);
    Unit* Input(AudioUnitElement element) const { return inputs_.at(element); }
    UInt32 InputCount() const { return static_cast<UInt32>(inputs_.size()); }

    // Checks a format this unit can render or take; the default takes 32-bit float
    // linear PCM, packed, interleaved or not, 1 to 8 channels.
    virtual OSStatus CheckFormat(AudioUnitScope scope,
                                 const AudioStreamBasicDescription& format) const;

protected:
    OSStatus SetFormat(AudioUnitScope scope, AudioUnitElement element,
                       const AudioStreamBasicDescription& format);
    AudioStreamBasicDescription* FormatSlot(AudioUnitScope scope, AudioUnitElement element);
    Graph* graph_ = nullptr;
    bool initialized_ = false;

private:
    ComponentDescription description_;
    std::vector<AudioStreamBasicDescription> inputFormats_;
    std::vector<AudioStreamBasicDescription> outputFormats_;
    std::vector<Unit*> inputs_;
};

// 32-bit float PCM at `rate`, as an audio unit renders it by default.
AudioStreamBasicDescription FloatFormat(double rate, UInt32 channels, bool interleaved);
bool IsInterleaved(const AudioStreamBasicDescription& format);

// Copies a property value out, checking the caller's size.
template <typename T>
OSStatus CopyOut(const T& value, void* data, UInt32* size) {
    if (!size) return kAudioUnitErr_InvalidPropertyValue;
    if (!data) {
        *size = sizeof(T);
        return noErr;
    }
    if (*size < sizeof(T)) return kAudioUnitErr_InvalidPropertyValue;
    *static_cast<T*>(data) = value;
    *size = sizeof(T);
    return noErr;
}

template <typename T>
bool CopyIn(const void* data, UInt32 size, T* value) {
    if (!data || size < sizeof(T)) return false;
    *value = *static_cast<const T*>(data);
    return true;
}

}  // namespace platform::audio
