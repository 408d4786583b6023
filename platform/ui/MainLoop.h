#pragma once
// Inside the desktop library: what the main thread's parts share.
#include <jni.h>

#include <glib.h>

namespace platform::ui {

// The main thread's GLib context; null before the main thread runs.
GMainContext* mainContext();

// The main thread's own environment (attached as a daemon for its life); null when the
// process has no Java VM. Only valid on the main thread.
JNIEnv* mainThreadEnv();

// Runs one piece of main-thread work: under GDK's lock (shared with other GTK users of
// the process), with any Java exception it leaves behind reported and cleared.
template <typename Work>
void runMainThreadWork(Work&& work);

// Logs and clears a Java exception left pending on the main thread.
void clearMainThreadException(const char* where);

class GdkLockScope {
public:
    GdkLockScope();
    ~GdkLockScope();
    GdkLockScope(const GdkLockScope&) = delete;
    GdkLockScope& operator=(const GdkLockScope&) = delete;
};

template <typename Work>
void runMainThreadWork(Work&& work) {
    GdkLockScope lock;
    work();
    clearMainThreadException("a main-thread call");
}

}  // namespace platform::ui
