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

// GDK's lock (shared with other GTK users of the process) for the scope.
class GdkLockScope {
public:
    GdkLockScope();
    ~GdkLockScope();
    GdkLockScope(const GdkLockScope&) = delete;
    GdkLockScope& operator=(const GdkLockScope&) = delete;
};

// Hands GTK's events to GTK as main-thread work (GDK's event source holds the lock).
void dispatchGtkEventsAsMainThreadWork();

}  // namespace platform::ui
