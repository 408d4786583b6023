/*
 * Runs a callback on the main loop after an interval, once or repeatedly, for as long as the
 * returned timer object lives. scheduleTimer shares one state between that object and a GLib
 * timeout source, whose dispatch goes through fire. Destroying the object sets a flag under the
 * state's mutex that fire checks before each call, and off the main thread it also waits for a
 * call in progress, so the callback's captures are out of use afterwards.
 */
#include <condition_variable>
#include <mutex>
#include <thread>

#include "log/SystemLog.h"
#include "ui/MainLoop.h"
#include "ui/MainThread.h"
#include "ui/MainThreadWork.h"

namespace platform::ui {

namespace {

// Shared by the timer object and its GLib source: whichever goes last frees it.
struct TimerState {
    std::mutex mutex;
    std::condition_variable idle;
    bool cancelled = false;
    bool running = false;
    bool repeats = false;
    std::function<void()> callback;
};

gboolean fire(gpointer data) {
    auto& s = **static_cast<std::shared_ptr<TimerState>*>(data);
    {
        std::lock_guard lock(s.mutex);
        if (s.cancelled) return G_SOURCE_REMOVE;
        // Set under the same lock as the cancelled check, so a destructor on another thread either
        // stops this call or sees it running and waits.
        s.running = true;
    }
    {
        MainThreadWork work(GdkLock::kTake, "a timer");
        try {
            // Called without the mutex: a callback may destroy its own timer, and the destructor
            // takes that mutex.
            s.callback();
        } catch (...) {
            NSLog("Main thread: a timer callback failed");
        }
    }
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.idle.notify_all();
    return s.repeats && !s.cancelled ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void freeState(gpointer data) {
    delete static_cast<std::shared_ptr<TimerState>*>(data);
}

class MainLoopTimer final : public Timer {
public:
    MainLoopTimer(std::shared_ptr<TimerState> state, GSource* source)
        : state_(std::move(state)), source_(source) {}

    ~MainLoopTimer() override {
        {
            std::unique_lock lock(state_->mutex);
            state_->cancelled = true;
            // From inside its own callback the call is on this very stack: no waiting.
            if (!isMainThread()) state_->idle.wait(lock, [&] { return !state_->running; });
        }
        g_source_destroy(source_);  // thread-safe; a source already gone stays gone
        g_source_unref(source_);
    }

private:
    std::shared_ptr<TimerState> state_;
    GSource* source_;
};

}  // namespace

std::unique_ptr<Timer> scheduleTimer(std::chrono::milliseconds interval, bool repeats,
                                     std::function<void()> callback) {
    // An interval of 0 is accepted; a negative one, an empty callback or a main thread that cannot
    // start gives null.
    if (!callback || interval.count() < 0 || !startMainThread()) return nullptr;
    auto state = std::make_shared<TimerState>();
    state->repeats = repeats;
    state->callback = std::move(callback);
    GSource* source = g_timeout_source_new(static_cast<guint>(interval.count()));
    g_source_set_callback(source, fire, new std::shared_ptr<TimerState>(state), freeState);
    // The timer takes over the creation reference; attaching below adds the context's own.
    auto timer = std::make_unique<MainLoopTimer>(state, source);
    g_source_attach(source, mainContext());
    return timer;
}

}  // namespace platform::ui
