#pragma once
// The audio file player: plays one scheduled region of an audio file. A reading thread
// decodes ahead into a ring that the audio thread drains; the play time counts the
// frames heard since the last start; the region's completion callback comes on a
// thread of the unit's own once its last frame has been heard.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/graph/CompletionDispatcher.h"
#include "audio/graph/FileReader.h"
#include "audio/graph/Unit.h"

namespace platform::audio {

class OutputUnit;

class FilePlayerUnit : public Unit {
public:
    explicit FilePlayerUnit(const ComponentDescription& description);
    ~FilePlayerUnit() override;

    OSStatus Initialize() override;
    void Uninitialize() override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* data, UInt32* size) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, UInt32 size) override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus Render(const AudioTimeStamp& time, UInt32 frames, AudioBufferList& out,
                    bool* ended) override;
    void GraphWillStop() override;
    void OutputLost(OSStatus status) override;

private:
    enum class Phase { Idle, Waiting, Playing, Ended };

    OSStatus SetFiles(const void* data, UInt32 size);
    OSStatus SetRegion(const void* data, UInt32 size);
    OSStatus SetStart(const void* data, UInt32 size);
    OSStatus Prime(const void* data, UInt32 size);
    void DropSchedule();
    double PlayTime();
    bool Heard(UInt64 run, double* frames);
    UInt64 CurrentRun() const;
    bool StartsWithin(const AudioTimeStamp& time, UInt32 frames, UInt32* offset) const;
    void RenderFrames(const AudioTimeStamp& time, UInt32 offset, UInt32 frames,
                      AudioBufferList& out);
    void Deliver(const float* samples, UInt32 at, UInt32 frames, AudioBufferList& out) const;

    AudioFileID file_ = nullptr;
    AudioStreamBasicDescription fileFormat_{};

    // Changed by the host's thread under the graph's render lock, read by the audio thread.
    std::unique_ptr<FileReader> reader_;
    UInt64 generation_ = 0;
    AudioTimeStamp start_{};
    bool startSet_ = false;
    Phase phase_ = Phase::Idle;
    std::vector<float> scratch_;

    // The play time, read from any thread.
    std::atomic<double> base_{0};  // heard in earlier runs of this region
    std::atomic<bool> anchored_{false};
    std::atomic<UInt64> anchorRun_{0};
    std::atomic<double> anchor_{0};  // run frame at which this run's first frame plays
    std::atomic<UInt64> rendered_{0};
    std::atomic<UInt64> silence_{0};  // frames the ring ran dry in this run

    // Set under the mutex; the completion thread holds it while it asks the clock, so
    // the clock cannot go meanwhile. Exports read it without the mutex, which the render
    // lock (held around GraphWillStop) would otherwise be taken against.
    std::mutex clockMutex_;
    std::atomic<OutputUnit*> clock_{nullptr};
    std::unique_ptr<CompletionDispatcher> completion_;  // last: goes first
};

}  // namespace platform::audio
