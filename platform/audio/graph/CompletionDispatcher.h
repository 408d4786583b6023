#pragma once
// Calls a region's completion callback on a thread of its own once the region's last
// frame has been heard. The audio thread only posts (atomics and a wake-up); the
// callback may re-enter the unit, even to dispose of the whole graph.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/AudioUnit.h"

namespace platform::audio {

class CompletionDispatcher {
public:
    // Frames of a run heard so far; false when that run is over.
    using Clock = std::function<bool(UInt64 run, double* frames)>;

    explicit CompletionDispatcher(Clock clock);
    // Never waits for a callback in flight: its thread finishes on its own, holding
    // only the shared state.
    ~CompletionDispatcher();
    CompletionDispatcher(const CompletionDispatcher&) = delete;
    CompletionDispatcher& operator=(const CompletionDispatcher&) = delete;

    // A new region becomes current; what was posted for older ones is dropped.
    void Schedule(UInt64 generation, const ScheduledAudioFileRegion& region, double sampleRate);
    void Cancel();

    // Audio thread: region `generation` ends at frame `endFrame` of `run`.
    void PostEnd(UInt64 generation, UInt64 run, double endFrame, OSStatus status);

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace platform::audio
