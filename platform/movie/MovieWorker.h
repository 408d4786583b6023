#pragma once
// Inside platform/movie only: the one thread that opens, prerolls, commands and tears down
// every pipeline of the process, so the main thread never waits on GStreamer. Jobs run in
// the order posted; a job may wait for the main thread (a video sink's widget), never the
// other way round. The thread lives as long as the process, as the main thread does.
#include <chrono>
#include <functional>

namespace platform::movie {

// Queues `job`; it runs on the worker thread, after every job posted before it.
void postToWorker(std::function<void()> job);

// Queues `job` to run once `delay` has passed.
void postToWorkerAfter(std::chrono::milliseconds delay, std::function<void()> job);

// True on the worker thread.
bool onWorker();

}  // namespace platform::movie
