#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "log/SystemLog.h"
#include "ui/MainLoop.h"
#include "ui/MainThread.h"
#include "ui/MainThreadWork.h"
#include "ui/ProcessLifetime.h"

namespace platform::ui {

namespace {

// At most this many calls per dispatch, so a busy producer cannot starve the
// windows' own events.
constexpr int kCallsPerDispatch = 64;

struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;

    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
    }
};

struct QueuedCall {
    std::function<void()> call;
    std::shared_ptr<Completion> completion;  // set when the caller waits
};

// One queue for every thread: calls run in the order they were queued.
struct CallQueue {
    std::mutex mutex;
    std::deque<QueuedCall> calls;
    bool dispatchScheduled = false;
};

CallQueue& queue() {
    static ProcessLifetime<CallQueue> instance;
    return instance.get();
}

void runGuarded(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        NSLog("Main thread: a call failed: %s", e.what());
    } catch (...) {
        NSLog("Main thread: a call failed");
    }
}

void runCall(const std::function<void()>& call) {
    MainThreadWork work(GdkLock::kTake, "a main-thread call");
    runGuarded(call);
}

gboolean dispatchCalls(gpointer) {
    CallQueue& q = queue();
    for (int i = 0; i < kCallsPerDispatch; ++i) {
        QueuedCall next;
        {
            std::lock_guard lock(q.mutex);
            if (q.calls.empty()) {
                q.dispatchScheduled = false;
                return G_SOURCE_REMOVE;
            }
            next = std::move(q.calls.front());
            q.calls.pop_front();
        }
        runCall(next.call);
        next.call = nullptr;  // what the call captured goes before its waiter wakes
        if (next.completion) next.completion->finish();
    }
    return G_SOURCE_CONTINUE;
}

void scheduleDispatch(GMainContext* context) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, dispatchCalls, nullptr, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
}

}  // namespace

bool performOnMainThread(std::function<void()> call, bool waitUntilDone) {
    if (!call) return false;
    bool onMain = isMainThread();
    if (onMain && waitUntilDone) {
        // The one call that runs inline: it must answer now, and waiting for the queue
        // from the main thread would wait for itself. Nested in the work that made it.
        runCall(call);
        return true;
    }
    // A call for later, from the main thread too, goes behind those already queued.
    if (!onMain && !startMainThread()) return false;
    std::shared_ptr<Completion> completion;
    if (waitUntilDone) completion = std::make_shared<Completion>();
    CallQueue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        q.calls.push_back(QueuedCall{std::move(call), completion});
        if (!q.dispatchScheduled) {
            q.dispatchScheduled = true;
            scheduleDispatch(mainContext());
        }
    }
    if (completion) completion->wait();
    return true;
}

void destroyOnMainThread(std::function<void()> destroy) {
    if (!destroy) return;
    if (!performOnMainThread(destroy, !isMainThread())) destroy();
}

}  // namespace platform::ui
