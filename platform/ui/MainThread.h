#pragma once
// The process's main thread: one GTK main loop thread, shared by every library of the
// process (it lives in the desktop library), started on first use. It attaches to the
// JVM once, as a daemon thread, and stays attached for its life.
#include <chrono>
#include <functional>
#include <memory>

#include "ui/Export.h"

namespace platform::ui {

// Starts the main thread when it is not running yet; true once it runs. False (with
// one log line saying why) when there is no display to open.
DESKTOP_API bool startMainThread();

// True on the main thread.
DESKTOP_API bool isMainThread();

// Runs `call` on the main thread, as main-thread work (ui/MainThreadWork.h). It is queued
// behind the calls queued before it, from any thread, the main thread too; with
// `waitUntilDone` the caller blocks until it has run. Only a waiting call made on the main
// thread runs at once, before this returns: it must answer now. Calls run in the order
// queued. A call that cannot run (no main thread) is dropped and false is returned.
// Never wait from inside a call that came on the main thread for work queued to it.
DESKTOP_API bool performOnMainThread(std::function<void()> call, bool waitUntilDone);

// Destroys an object bound to the main thread (a view and its GTK widgets) there, never
// inside the main-thread work that let it go: from the main thread it is queued behind that
// work; from another thread the caller waits until it is gone. Without a main thread it is
// destroyed at once.
DESKTOP_API void destroyOnMainThread(std::function<void()> destroy);

// The deleter of such an object's shared_ptr: its last share may go on any thread.
struct MainThreadDeleter {
    template <typename T>
    void operator()(T* object) const {
        destroyOnMainThread([object] { delete object; });
    }
};

// A timer on the main run loop. The callback runs on the main thread; destroying the
// timer (from any thread) cancels it, and once the destructor returns the callback is
// not running and never runs again (unless destroyed from inside its own callback).
class DESKTOP_API Timer {
public:
    virtual ~Timer() = default;
};
// Null when the main thread cannot run.
DESKTOP_API std::unique_ptr<Timer> scheduleTimer(std::chrono::milliseconds interval, bool repeats,
                                                 std::function<void()> callback);

}  // namespace platform::ui
