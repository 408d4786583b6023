/*
 * Mixes its connected inputs, each mono, stereo or wider, into one interleaved stereo stream.
 * Initialize checks the rates and lays out one scratch area per input; Render then cuts a request
 * into slices that fit there, and for each slice RenderSlice pulls every input, MixInput adds it
 * in, and the master volume is applied last. Volumes are atomics that may be set while rendering
 * goes on; the audio side keeps the gain last applied and ramps from it to the new one.
 */
#include "audio/graph/StereoMixerUnit.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace {

// Where each channel of a wider-than-stereo input goes (WAV order: FL FR FC LFE BL BR
// SL SR); the low-frequency channel is left out.
constexpr float kToLeft[8] = {1, 0, 0.7071f, 0, 0.7071f, 0, 0.7071f, 0};
// Both tables have eight entries, so MixInput relies on inputs having no more than eight channels.
constexpr float kToRight[8] = {0, 1, 0.7071f, 0, 0, 0.7071f, 0, 0.7071f};

// Interleaved data sits in buffer 0, where channel 1 of stereo frame 3 is sample 7; otherwise each
// channel has a buffer of its own, indexed by frame.
float Sample(const AudioBufferList& list, bool interleaved, UInt32 channels, UInt32 frame,
             UInt32 channel) {
    if (interleaved)
        return static_cast<const float*>(list.mBuffers[0].mData)[frame * channels + channel];
    return static_cast<const float*>(list.mBuffers[channel].mData)[frame];
}

bool IsSilent(const float* samples, size_t count) {
    return std::all_of(samples, samples + count, [](float s) { return s == 0.0f; });
}

}  // namespace

StereoMixerUnit::StereoMixerUnit(const ComponentDescription& description)
    : Unit(description, kInputs, 1) {
    for (auto& v : volumes_) v.store(1.0f);
    appliedVolumes_.fill(1.0f);
    // Starting as silent makes the first slice use the volume already set instead of ramping down
    // from 1.
    silentBefore_.fill(true);
    *FormatSlot(kAudioUnitScope_Output, 0) = FloatFormat(44100, 2, true);
}

OSStatus StereoMixerUnit::CheckFormat(AudioUnitScope scope,
                                      const AudioStreamBasicDescription& format) const {
    if (OSStatus status = Unit::CheckFormat(scope, format)) return status;
    // Render writes two floats per frame into the first buffer, so no other output layout would
    // fit.
    if (scope == kAudioUnitScope_Output &&
        (format.mChannelsPerFrame != 2 || !IsInterleaved(format)))
        return kAudioUnitErr_FormatNotSupported;
    return noErr;
}

OSStatus StereoMixerUnit::Initialize() {
    // No resampling here: every connected input runs at the rate of the first.
    double rate = 0;
    // A rate of 0 means no connected input has been seen yet. Inputs at 44100 and 48000 fail here;
    // with nothing connected the output keeps its rate.
    for (UInt32 i = 0; i < kInputs; ++i) {
        if (!Input(i)) continue;
        double r = Format(kAudioUnitScope_Input, i).mSampleRate;
        if (rate == 0) rate = r;
        if (r != rate) return kAudioUnitErr_FormatNotSupported;
    }
    if (rate > 0) FormatSlot(kAudioUnitScope_Output, 0)->mSampleRate = rate;
    // Room for eight channels of a full slice per input, allocated now so that rendering needs no
    // allocation of its own.
    scratch_.assign(size_t(kMaxFramesPerSlice) * 8 * kInputs, 0.0f);
    listStorage_.assign(kInputs, {});
    inputLists_.assign(kInputs, nullptr);
    for (UInt32 i = 0; i < kInputs; ++i) {
        const AudioStreamBasicDescription& f = Format(kAudioUnitScope_Input, i);
        UInt32 buffers = IsInterleaved(f) ? 1 : f.mChannelsPerFrame;
        // AudioBufferList ends in an array of variable length, so the bytes are counted by hand:
        // the header plus one AudioBuffer for interleaved input, or one per channel otherwise.
        listStorage_[i].resize(offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * buffers);
        auto* list = reinterpret_cast<AudioBufferList*>(listStorage_[i].data());
        list->mNumberBuffers = buffers;
        float* base = scratch_.data() + size_t(i) * kMaxFramesPerSlice * 8;
        for (UInt32 b = 0; b < buffers; ++b) {
            list->mBuffers[b].mNumberChannels = IsInterleaved(f) ? f.mChannelsPerFrame : 1;
            // Separate channels lie a full slice apart. An interleaved input has only buffer 0 and
            // may run on through the whole area.
            list->mBuffers[b].mData = base + size_t(b) * kMaxFramesPerSlice;
            list->mBuffers[b].mDataByteSize = 0;
        }
        inputLists_[i] = list;
    }
    return Unit::Initialize();
}

void StereoMixerUnit::Uninitialize() {
    Unit::Uninitialize();
    // The lists point into the storage and scratch memory, so all three go together.
    inputLists_.clear();
    listStorage_.clear();
    scratch_.clear();
}

// Gives null for a scope or element without a volume; the two callers turn that into an error
// code.
std::atomic<float>* StereoMixerUnit::Volume(AudioUnitScope scope, AudioUnitElement element) {
    if (scope == kAudioUnitScope_Input && element < kInputs) return &volumes_[element];
    if (scope == kAudioUnitScope_Output && element == 0) return &masterVolume_;
    return nullptr;
}

OSStatus StereoMixerUnit::GetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue* value) {
    if (id != kStereoMixerParam_Volume) return kAudioUnitErr_InvalidParameter;
    std::atomic<float>* volume = Volume(scope, element);
    if (!volume)
        return scope == kAudioUnitScope_Global ? kAudioUnitErr_InvalidScope
                                               : kAudioUnitErr_InvalidElement;
    if (!value) return kAudioUnitErr_InvalidParameterValue;
    *value = volume->load();
    return noErr;
}

OSStatus StereoMixerUnit::SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue value) {
    if (id != kStereoMixerParam_Volume) return kAudioUnitErr_InvalidParameter;
    std::atomic<float>* volume = Volume(scope, element);
    if (!volume)
        return scope == kAudioUnitScope_Global ? kAudioUnitErr_InvalidScope
                                               : kAudioUnitErr_InvalidElement;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(value >= 0.0f && value <= 1.0f)) return kAudioUnitErr_InvalidParameterValue;
    volume->store(value);
    return noErr;
}

OSStatus StereoMixerUnit::Render(const AudioTimeStamp& time, UInt32 frames, AudioBufferList& out,
                                 bool* ended) {
    if (!initialized_) return kAudioUnitErr_Uninitialized;
    auto* samples = static_cast<float*>(out.mBuffers[0].mData);
    *ended = true;
    AudioTimeStamp sliceTime = time;
    // With a slice limit of 4096, for example, a request for 5000 frames becomes slices of 4096
    // and 904, the second stamped 4096 frames later. The request counts as ended only if every
    // slice did.
    for (UInt32 done = 0; done < frames;) {
        UInt32 n = std::min(frames - done, kMaxFramesPerSlice);
        bool sliceEnded = true;
        if (OSStatus status = RenderSlice(sliceTime, n, samples + size_t(done) * 2, &sliceEnded))
            return status;
        *ended = *ended && sliceEnded;
        done += n;
        sliceTime.mSampleTime += n;
    }
    return noErr;
}

OSStatus StereoMixerUnit::RenderSlice(const AudioTimeStamp& time, UInt32 frames, float* out,
                                      bool* ended) {
    // Inputs are added onto the output, so it has to start from zero.
    std::memset(out, 0, sizeof(float) * 2 * frames);
    for (UInt32 i = 0; i < kInputs; ++i) {
        Unit* source = Input(i);
        if (!source) continue;
        AudioBufferList& list = *inputLists_[i];
        // Set anew for each slice, because its length varies: 512 frames make 4096 bytes in an
        // interleaved stereo buffer, or 2048 in each single-channel one.
        for (UInt32 b = 0; b < list.mNumberBuffers; ++b)
            list.mBuffers[b].mDataByteSize = frames * 4 * list.mBuffers[b].mNumberChannels;
        bool inputEnded = false;
        // One failing input fails the whole slice. The mix has ended only when every connected
        // input has; with none connected it ends at once.
        if (OSStatus status = source->Render(time, frames, list, &inputEnded)) return status;
        *ended = *ended && inputEnded;
        MixInput(i, frames, out);
    }
    // The master volume ramps over the slice too, so a change never clicks.
    float target = masterVolume_.load(std::memory_order_relaxed);
    // After a silent slice there is nothing to click, so the new volume applies at once. This
    // reads the flag of the previous slice, so it must come before the next line updates it.
    float start = masterSilentBefore_ ? target : appliedMaster_;
    masterSilentBefore_ = IsSilent(out, size_t(frames) * 2);
    if (start != 1.0f || target != 1.0f) {
        for (UInt32 f = 0; f < frames; ++f) {
            // The last frame lands exactly on the target: from 1 to 0 over four frames the gains
            // are 0.75, 0.5, 0.25 and 0. The next slice goes on from there.
            float gain = start + (target - start) * float(f + 1) / float(frames);
            out[2 * f] *= gain;
            out[2 * f + 1] *= gain;
        }
    }
    appliedMaster_ = target;
    return noErr;
}

void StereoMixerUnit::MixInput(UInt32 input, UInt32 frames, float* out) {
    const AudioStreamBasicDescription& f = Format(kAudioUnitScope_Input, input);
    const AudioBufferList& list = *inputLists_[input];
    const bool interleaved = IsInterleaved(f);
    const UInt32 channels = f.mChannelsPerFrame;
    float target = volumes_[input].load(std::memory_order_relaxed);
    float start = silentBefore_[input] ? target : appliedVolumes_[input];
    float leftNorm = 0, rightNorm = 0;
    // Dividing by the sum of the weights keeps a full-scale input within full scale. With six
    // channels each side adds 1, 0.7071 and 0.7071, so the divisor is 2.4142.
    if (channels > 2) {
        for (UInt32 c = 0; c < channels; ++c) {
            leftNorm += kToLeft[c];
            rightNorm += kToRight[c];
        }
    }
    bool sounding = false;
    for (UInt32 frame = 0; frame < frames; ++frame) {
        float gain = start + (target - start) * float(frame + 1) / float(frames);
        float left, right;
        if (channels == 1) {
            // Mono goes to both sides at full level.
            left = right = Sample(list, interleaved, 1, frame, 0);
        } else if (channels == 2) {
            left = Sample(list, interleaved, 2, frame, 0);
            right = Sample(list, interleaved, 2, frame, 1);
        } else {
            left = right = 0;
            for (UInt32 c = 0; c < channels; ++c) {
                float s = Sample(list, interleaved, channels, frame, c);
                left += kToLeft[c] * s;
                right += kToRight[c] * s;
            }
            left /= leftNorm;
            right /= rightNorm;
        }
        out[2 * frame] += gain * left;
        out[2 * frame + 1] += gain * right;
        // Judged before the gain, so an input turned down to 0 still counts as sounding and ramps
        // up smoothly when its volume returns.
        sounding = sounding || left != 0.0f || right != 0.0f;
    }
    appliedVolumes_[input] = target;
    silentBefore_[input] = !sounding;
}

}  // namespace platform::audio
