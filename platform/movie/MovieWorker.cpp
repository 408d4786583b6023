#include "movie/MovieWorker.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "log/SystemLog.h"
#include "ui/ProcessLifetime.h"

namespace platform::movie {

namespace {

using Clock = std::chrono::steady_clock;

struct Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    std::multimap<Clock::time_point, std::function<void()>> timed;
    std::thread::id id;
    bool started = false;
};

Worker& worker() {
    // Never destroyed: pipelines may still be torn down while exit() runs.
    static ui::ProcessLifetime<Worker> instance;
    return instance.get();
}

// The next job: a queued one, else a timed one that is due; waits for either.
std::function<void()> nextJob(Worker& w) {
    std::unique_lock lock(w.mutex);
    for (;;) {
        if (!w.timed.empty() && w.timed.begin()->first <= Clock::now()) {
            auto job = std::move(w.timed.begin()->second);
            w.timed.erase(w.timed.begin());
            return job;
        }
        if (!w.jobs.empty()) {
            auto job = std::move(w.jobs.front());
            w.jobs.pop_front();
            return job;
        }
        if (w.timed.empty()) {
            w.changed.wait(lock);
        } else {
            w.changed.wait_until(lock, w.timed.begin()->first);
        }
    }
}

void run() {
    Worker& w = worker();
    for (;;) {
        std::function<void()> job = nextJob(w);
        try {
            job();
        } catch (const std::exception& e) {
            NSLog("Movie worker: a job failed: %s", e.what());
        }
    }
}

// Under the worker's lock.
void startLocked(Worker& w) {
    if (w.started) return;
    w.started = true;
    std::thread thread(run);
    w.id = thread.get_id();
    // Lives as long as the process: nothing owns it but the process.
    thread.detach();
}

}  // namespace

void postToWorker(std::function<void()> job) {
    Worker& w = worker();
    std::lock_guard lock(w.mutex);
    startLocked(w);
    w.jobs.push_back(std::move(job));
    w.changed.notify_one();
}

void postToWorkerAfter(std::chrono::milliseconds delay, std::function<void()> job) {
    Worker& w = worker();
    std::lock_guard lock(w.mutex);
    startLocked(w);
    w.timed.emplace(Clock::now() + delay, std::move(job));
    w.changed.notify_one();
}

bool onWorker() {
    Worker& w = worker();
    std::lock_guard lock(w.mutex);
    return w.started && w.id == std::this_thread::get_id();
}

}  // namespace platform::movie
