#pragma once
// The main thread's one entry. Every piece of work it runs (queued calls, timers, GLib
// sources, signal handlers, GTK's events) goes through one wrapper, which gives it
//  - a local frame for what it makes in Java (the thread never returns to Java),
//  - GDK's lock, which AWT's GTK look-and-feel shares with the views, unless the code that
//    emits the work holds it already (GTK for its events and its widgets' own signals),
//  - the exception rule: a Java exception the work leaves pending is described once and
//    cleared (the main thread has no Java caller to see it).
// Work inside work (a signal GTK emits while a queued call runs) nests in the outer
// wrapper's lock. Off the main thread the wrapper does nothing. GTK's other sources (its
// frame clock: draw, size-allocate) hold the lock unseen: handlers there are connected
// with kHeldByEmitter, and a plain handler there starts no main-thread work.
//
// Code that adds its own sources or handlers on the main thread goes through it:
//   addMainThreadSource(g_idle_source_new(), callback, data, destroy);     idle, timeout
//   connectMainThreadSignal(view, "decide-policy", G_CALLBACK(h), data,     a library's own
//                           nullptr, GdkLock::kTake);                        signal
//   connectMainThreadSignal(button, "clicked", ..., GdkLock::kHeldByEmitter);  a widget's
//   a bus watch: gst_bus_add_signal_watch, then connectMainThreadSignal(bus, "message", ...),
//   or a MainThreadWork scope opened first thing in the watch's function.
#include <glib-object.h>

#include "ui/Export.h"

namespace platform::ui {

// Who provides GDK's lock for the work.
enum class GdkLock {
    kTake,           // the wrapper takes it (unless outer work holds it already)
    kHeldByEmitter,  // whatever emits the work holds it (GTK's events, a widget's signals)
};

// One piece of main-thread work, for the scope's length. `what` names it in the log line
// of an exception that escaped it.
class DESKTOP_API MainThreadWork {
public:
    MainThreadWork(GdkLock lock, const char* what);
    ~MainThreadWork();
    MainThreadWork(const MainThreadWork&) = delete;
    MainThreadWork& operator=(const MainThreadWork&) = delete;

private:
    const char* what_;
    bool active_ = false;    // on the main thread
    bool tookLock_ = false;  // this scope took GDK's lock
    bool wasHeld_ = false;   // GDK's lock was held when the scope began
    bool pushedFrame_ = false;
};

// Attaches the source to the main thread's context with `callback` run as main-thread work
// (GDK's lock taken); takes over the caller's reference to the source. The source's id; 0
// when there is no main thread (the source is destroyed and `destroy` called at once).
DESKTOP_API guint addMainThreadSource(GSource* source, GSourceFunc callback, gpointer data,
                                      GDestroyNotify destroy);

// g_signal_connect_data, with the handler run as main-thread work; `lock` says who holds
// GDK's lock when the instance emits the signal. The handler id.
DESKTOP_API gulong connectMainThreadSignal(gpointer instance, const char* signal, GCallback handler,
                                           gpointer data, GClosureNotify destroy, GdkLock lock,
                                           GConnectFlags flags = GConnectFlags(0));

// Runs a nested loop (a modal dialog) from inside main-thread work, with GDK's lock given up
// while it runs, as gtk_dialog_run does: what the loop dispatches takes it again itself.
DESKTOP_API void runNestedMainLoop(GMainLoop* loop);

}  // namespace platform::ui
