#include "audio/graph/CompletionDispatcher.h"

#include <algorithm>
#include <chrono>

namespace platform::audio {

struct CompletionDispatcher::Shared {
    explicit Shared(Clock c) : clock(std::move(c)) {}
    Clock clock;

    // Posted by the audio thread.
    std::atomic<UInt64> endGeneration{0};
    std::atomic<UInt64> endRun{0};
    std::atomic<double> endFrame{0};
    std::atomic<OSStatus> endStatus{noErr};
    std::atomic<std::uint32_t> posts{0};

    // Set by the unit's threads, under the mutex.
    std::mutex mutex;
    std::condition_variable changed;
    UInt64 generation = 0;  // current region; 0 for none
    ScheduledAudioFileRegion region{};
    double sampleRate = 44100;
    bool inCallback = false;
    std::atomic<bool> exit{false};  // set before posts is bumped
};

CompletionDispatcher::CompletionDispatcher(Clock clock)
    : shared_(std::make_shared<Shared>(std::move(clock))) {
    thread_ = std::thread(Run, shared_);
}

CompletionDispatcher::~CompletionDispatcher() {
    bool inCallback;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->exit = true;
        inCallback = shared_->inCallback;
    }
    shared_->posts.fetch_add(1);
    shared_->posts.notify_all();
    shared_->changed.notify_all();
    // A callback in flight may wait for something our caller holds (a host that takes
    // one monitor in both): the thread ends on its own when the callback returns.
    if (inCallback) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void CompletionDispatcher::Schedule(UInt64 generation, const ScheduledAudioFileRegion& region,
                                    double sampleRate) {
    std::lock_guard lock(shared_->mutex);
    shared_->generation = generation;
    shared_->region = region;
    shared_->sampleRate = sampleRate > 0 ? sampleRate : 44100;
    shared_->changed.notify_all();
}

void CompletionDispatcher::Cancel() {
    std::lock_guard lock(shared_->mutex);
    shared_->generation = 0;
    shared_->changed.notify_all();
}

void CompletionDispatcher::PostEnd(UInt64 generation, UInt64 run, double endFrame,
                                   OSStatus status) {
    Shared& s = *shared_;
    s.endRun.store(run, std::memory_order_relaxed);
    s.endFrame.store(endFrame, std::memory_order_relaxed);
    s.endStatus.store(status, std::memory_order_relaxed);
    s.endGeneration.store(generation, std::memory_order_relaxed);
    s.posts.fetch_add(1, std::memory_order_release);
    s.posts.notify_one();
}

void CompletionDispatcher::Run(std::shared_ptr<Shared> shared) {
    Shared& s = *shared;
    UInt64 delivered = 0;
    std::uint32_t seen = s.posts.load(std::memory_order_acquire);
    for (;;) {
        // A dispatcher ending before this thread got going has bumped posts already.
        if (s.exit.load()) return;
        s.posts.wait(seen, std::memory_order_acquire);
        seen = s.posts.load(std::memory_order_acquire);
        UInt64 generation = s.endGeneration.load(std::memory_order_relaxed);
        UInt64 run = s.endRun.load(std::memory_order_relaxed);
        double endFrame = s.endFrame.load(std::memory_order_relaxed);
        OSStatus status = s.endStatus.load(std::memory_order_relaxed);

        // Wait until the listener has heard the last frame, or the region or run is over.
        std::unique_lock lock(s.mutex);
        bool due = false;
        while (!s.exit && s.generation == generation && generation != delivered) {
            double played = 0;
            lock.unlock();
            bool running = s.clock(run, &played);
            lock.lock();
            if (!running) break;  // stopped before the end was heard; a later run re-posts
            if (played >= endFrame) {
                due = s.generation == generation && !s.exit;
                break;
            }
            auto wait = std::chrono::duration<double>((endFrame - played) / s.sampleRate);
            auto step = std::clamp<std::chrono::duration<double>>(
                wait, std::chrono::milliseconds(1), std::chrono::milliseconds(20));
            s.changed.wait_for(lock, step);
        }
        if (s.exit) return;
        if (!due) continue;
        delivered = generation;
        ScheduledAudioFileRegion region = s.region;
        s.inCallback = true;
        lock.unlock();
        if (region.mCompletionProc)
            region.mCompletionProc(region.mCompletionProcUserData, &region, status);
        // The callback may have disposed of the unit and with it this dispatcher: only
        // the shared state is still ours.
        std::lock_guard after(s.mutex);
        s.inCallback = false;
        if (s.exit) return;
    }
}

}  // namespace platform::audio
