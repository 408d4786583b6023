// Test-only: the process's main thread (shared with libCinelet and libPagelet) from Java:
// keep it busy or hold it, so a test can queue work behind it, and call Java from it along
// each of its routes, so a test can see what the main thread's work wrapper does.
#include <gio/gio.h>
#include <jni.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/MainThread.h"
#include "ui/MainThreadWork.h"
#include "ui/NotificationCenter.h"

namespace {

// A main thread held until the test lets it go: what is queued behind it has surely not
// run before then, however slow the machine.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// A test that fails before it lets the main thread go does not hang the process for good.
constexpr auto kLongestHold = std::chrono::seconds(120);

std::mutex gatesMutex;
std::map<jlong, std::shared_ptr<Gate>> gates;
jlong lastGate = 0;

JavaVM* vm = nullptr;

JNIEnv* mainEnv() {
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    return env;
}

// Two Runnables for one route: `callback` is called inside the route's work; `after` in the
// same source once that work is over, with no exception check in between (a pending
// exception would make it a JNI error, which -Xcheck:jni reports).
struct Calls {
    jobject callback;
    jobject after;
};

void run(JNIEnv* env, jobject runnable) {
    if (!runnable) return;
    jclass cls = env->GetObjectClass(runnable);
    jmethodID method = env->GetMethodID(cls, "run", "()V");
    env->DeleteLocalRef(cls);
    env->CallVoidMethod(runnable, method);  // what it throws is the route's to handle
}

void finish(Calls* done) {
    std::unique_ptr<Calls> calls(done);
    JNIEnv* env = mainEnv();
    run(env, calls->after);
    env->DeleteGlobalRef(calls->callback);
    if (calls->after) env->DeleteGlobalRef(calls->after);
}

// The routes a callback takes on the main thread.
enum Route { kQueuedCall = 0, kSource = 1, kNotification = 2, kSignal = 3 };

constexpr const char* kProbeNotification = "MainThreadProbeNotification";

gboolean afterSource(gpointer data) {
    finish(static_cast<Calls*>(data));
    return G_SOURCE_REMOVE;
}

gboolean inSource(gpointer data) {
    run(mainEnv(), static_cast<Calls*>(data)->callback);
    return G_SOURCE_REMOVE;
}

void onActivate(GSimpleAction*, GVariant*, gpointer data) {
    run(mainEnv(), static_cast<Calls*>(data)->callback);
}

// The last two routes start in a plain GLib source, outside the wrapper (as another
// library's source is): it posts a notification or emits a signal whose handler calls
// Java, then calls Java again itself.
gboolean postFromPlainSource(gpointer data) {
    auto* calls = static_cast<Calls*>(data);
    auto& center = platform::ui::NotificationCenter::defaultCenter();
    center.addObserver(
        calls, kProbeNotification, calls,
        [calls](const platform::ui::Notification&) { run(mainEnv(), calls->callback); });
    center.post({kProbeNotification, calls, {}});
    center.removeObserver(calls);
    finish(calls);
    return G_SOURCE_REMOVE;
}

gboolean emitFromPlainSource(gpointer data) {
    auto* calls = static_cast<Calls*>(data);
    GSimpleAction* action = g_simple_action_new("probe", nullptr);
    platform::ui::connectMainThreadSignal(action, "activate", G_CALLBACK(onActivate), calls,
                                          nullptr, platform::ui::GdkLock::kTake);
    g_action_activate(G_ACTION(action), nullptr);
    g_object_unref(action);
    finish(calls);
    return G_SOURCE_REMOVE;
}

bool queue(Route route, Calls* calls) {
    using namespace platform::ui;
    switch (route) {
        case kQueuedCall:
            return performOnMainThread([calls] { run(mainEnv(), calls->callback); }, false) &&
                   performOnMainThread([calls] { finish(calls); }, false);
        case kSource:
            addMainThreadSource(g_idle_source_new(), inSource, calls, nullptr);
            return addMainThreadSource(g_idle_source_new(), afterSource, calls, nullptr) != 0;
        case kNotification:
            g_idle_add(postFromPlainSource, calls);
            return true;
        case kSignal:
            g_idle_add(emitFromPlainSource, calls);
            return true;
    }
    return false;
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_block(JNIEnv*, jclass,
                                                                            jint millis) {
    if (!platform::ui::startMainThread()) return JNI_FALSE;
    return platform::ui::performOnMainThread(
               [millis] { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }, false)
               ? JNI_TRUE
               : JNI_FALSE;
}

// Returns once everything queued to the main thread before it has run.
extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_drain(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return JNI_FALSE;
    return platform::ui::performOnMainThread([] {}, true) ? JNI_TRUE : JNI_FALSE;
}

// Queues a wait on the main thread that lasts until release(id); 0 when there is no main thread.
extern "C" JNIEXPORT jlong JNICALL Java_nativetest_MainThreadProbe_hold0(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return 0;
    auto gate = std::make_shared<Gate>();
    jlong id;
    {
        std::lock_guard lock(gatesMutex);
        id = ++lastGate;
        gates[id] = gate;
    }
    platform::ui::performOnMainThread(
        [gate] {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait_for(lock, kLongestHold, [&] { return gate->open; });
        },
        false);
    return id;
}

extern "C" JNIEXPORT void JNICALL Java_nativetest_MainThreadProbe_release(JNIEnv*, jclass,
                                                                          jlong id) {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard lock(gatesMutex);
        auto found = gates.find(id);
        if (found == gates.end()) return;
        gate = found->second;
        gates.erase(found);
    }
    std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
}

extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_MainThreadProbe_callOnMainThread(
    JNIEnv* env, jclass, jint route, jobject callback, jobject after) {
    if (!platform::ui::startMainThread() || !callback) return JNI_FALSE;
    env->GetJavaVM(&vm);
    // Owned by the route from here: finish frees it.
    auto calls = std::make_unique<Calls>(
        Calls{env->NewGlobalRef(callback), after ? env->NewGlobalRef(after) : nullptr});
    return queue(static_cast<Route>(route), calls.release()) ? JNI_TRUE : JNI_FALSE;
}
