/*
 * Wraps what the main thread runs in MainThreadWork scopes, which track GDK's lock, open a JNI
 * local frame and clear leftover Java exceptions. Sources reach the scope through dispatchSource,
 * signal handlers through a pair of closure guards, and GTK's events through handleGtkEvent. The
 * scopes share the per-thread flag gdkHeld, so nested work knows not to take the lock again.
 * Scopes must therefore end in the reverse order of their start.
 */
#include "ui/MainThreadWork.h"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "PendingException.h"
#include "log/SystemLog.h"
#include "ui/MainLoop.h"
#include "ui/MainThread.h"

namespace platform::ui {

namespace {

// Room for the local references one piece of work makes (as much as a loop iteration).
constexpr jint kWorkLocalFrame = 256;

// On the main thread: GDK's lock is held now, by outer work or by whatever emitted it.
thread_local bool gdkHeld = false;

// The scopes of the signal handlers running on this thread, innermost last.
thread_local std::vector<std::unique_ptr<MainThreadWork>> signalWork;

void describeEscaped(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return;
    NSLog("Main thread: a Java exception escaped %s", what);
    clearPendingException(env);
}

void enterGdkLock() {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_enter();
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void leaveGdkLock() {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_leave();
    G_GNUC_END_IGNORE_DEPRECATIONS
}

struct SourceCall {
    GSourceFunc callback;
    gpointer data;
    GDestroyNotify destroy;
};

gboolean dispatchSource(gpointer call) {
    auto* c = static_cast<SourceCall*>(call);
    MainThreadWork work(GdkLock::kTake, "a GLib source");
    return c->callback(c->data);
}

// GLib calls this when the source lets go of its callback, so the caller's destroy runs even if
// the callback never did.
void freeSourceCall(gpointer call) {
    std::unique_ptr<SourceCall> c(static_cast<SourceCall*>(call));
    if (c->destroy) c->destroy(c->data);
}

GdkLock lockOf(gpointer guard) {
    return static_cast<GdkLock>(GPOINTER_TO_INT(guard));
}

void enterSignalWork(gpointer guard, GClosure*) {
    // The guards before and after the handler are separate calls, so the scope cannot be a local
    // variable. A stack fits because a handler that emits another signal finishes after the inner
    // handler.
    signalWork.push_back(std::make_unique<MainThreadWork>(lockOf(guard), "a signal handler"));
}

void leaveSignalWork(gpointer, GClosure*) {
    signalWork.pop_back();
}

void handleGtkEvent(GdkEvent* event, gpointer) {
    MainThreadWork work(GdkLock::kHeldByEmitter, "a GTK event");
    gtk_main_do_event(event);
}

}  // namespace

MainThreadWork::MainThreadWork(GdkLock lock, const char* what) : what_(what) {
    if (!isMainThread()) return;
    active_ = true;
    wasHeld_ = gdkHeld;
    // A queued call with kTake finds gdkHeld false and takes the lock; a kTake signal inside it
    // finds true and takes nothing. With kHeldByEmitter the flag is set without locking, so work
    // nested there does not lock either.
    if (!gdkHeld && lock == GdkLock::kTake) {
        enterGdkLock();
        tookLock_ = true;
    }
    gdkHeld = true;
    if (JNIEnv* env = mainThreadEnv()) {
        // Must come before PushLocalFrame: JNI forbids most calls while an exception is pending,
        // and the work should not be blamed for an older one.
        describeEscaped(env, "code outside main-thread work");
        pushedFrame_ = env->PushLocalFrame(kWorkLocalFrame) == JNI_OK;
        if (!pushedFrame_) clearPendingException(env);
    }
}

MainThreadWork::~MainThreadWork() {
    if (!active_) return;
    if (JNIEnv* env = mainThreadEnv()) {
        describeEscaped(env, what_);
        // A failed push opened no frame, and popping then would close the frame of the code around
        // this scope.
        if (pushedFrame_) env->PopLocalFrame(nullptr);
    }
    gdkHeld = wasHeld_;
    if (tookLock_) leaveGdkLock();
}

guint addMainThreadSource(GSource* source, GSourceFunc callback, gpointer data,
                          GDestroyNotify destroy) {
    GMainContext* context = startMainThread() ? mainContext() : nullptr;
    if (!context || !callback) {
        if (destroy) destroy(data);
        g_source_unref(source);
        return 0;
    }
    auto call = std::make_unique<SourceCall>(SourceCall{callback, data, destroy});
    g_source_set_callback(source, dispatchSource, call.release(), freeSourceCall);
    guint id = g_source_attach(source, context);
    // The context holds its own reference after the attach. From another thread, the callback may
    // already have run by the time the id is returned.
    g_source_unref(source);
    return id;
}

gulong connectMainThreadSignal(gpointer instance, const char* signal, GCallback handler,
                               gpointer data, GClosureNotify destroy, GdkLock lock,
                               GConnectFlags flags) {
    GClosure* closure = (flags & G_CONNECT_SWAPPED) ? g_cclosure_new_swap(handler, data, destroy)
                                                    : g_cclosure_new(handler, data, destroy);
    gpointer guard = GINT_TO_POINTER(static_cast<int>(lock));
    g_closure_add_marshal_guards(closure, guard, enterSignalWork, guard, leaveSignalWork);
    return g_signal_connect_closure(instance, signal, closure, (flags & G_CONNECT_AFTER) != 0);
}

void runNestedMainLoop(GMainLoop* loop) {
    bool held = isMainThread() && gdkHeld;
    if (!held) {
        g_main_loop_run(loop);
        return;
    }
    // Cleared before the loop runs, because work dispatched there on this thread reads the flag:
    // left true, it would run without the lock. It is set again only once the lock is back.
    gdkHeld = false;
    leaveGdkLock();
    g_main_loop_run(loop);
    enterGdkLock();
    gdkHeld = true;
}

void dispatchGtkEventsAsMainThreadWork() {
    // GDK has one event handler, so this replaces the one GTK installs while initialising and has
    // to be called after that.
    gdk_event_handler_set(handleGtkEvent, nullptr, nullptr);
}

}  // namespace platform::ui
