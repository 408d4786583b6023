#pragma once
// The stereo mixer: any number of its inputs (mono, stereo or up to 8 channels, float,
// interleaved or not) mixed to interleaved float stereo, each with its volume.
#include <array>
#include <atomic>
#include <vector>

#include "audio/graph/Unit.h"

namespace platform::audio {

class StereoMixerUnit : public Unit {
public:
    static constexpr UInt32 kInputs = 8;
    static constexpr UInt32 kMaxFramesPerSlice = 4096;

    explicit StereoMixerUnit(const ComponentDescription& description);

    OSStatus Initialize() override;
    void Uninitialize() override;
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue* value) override;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value) override;
    OSStatus CheckFormat(AudioUnitScope scope,
                         const AudioStreamBasicDescription& format) const override;
    OSStatus Render(const AudioTimeStamp& time, UInt32 frames, AudioBufferList& out,
                    bool* ended) override;

private:
    std::atomic<float>* Volume(AudioUnitScope scope, AudioUnitElement element);
    OSStatus RenderSlice(const AudioTimeStamp& time, UInt32 frames, float* out, bool* ended);
    void MixInput(UInt32 input, UInt32 frames, float* out);

    std::array<std::atomic<float>, kInputs> volumes_;
    std::atomic<float> masterVolume_{1.0f};
    // Audio thread only: where the ramps start. A ramp is only for a change while
    // sounding; after silence the volume applies from the first sample.
    std::array<float, kInputs> appliedVolumes_{};
    std::array<bool, kInputs> silentBefore_{};
    float appliedMaster_ = 1.0f;
    bool masterSilentBefore_ = true;
    std::vector<float> scratch_;                // one input's slice, all channels
    std::vector<AudioBufferList*> inputLists_;  // per input, into scratch_
    std::vector<std::vector<std::byte>> listStorage_;
};

}  // namespace platform::audio
