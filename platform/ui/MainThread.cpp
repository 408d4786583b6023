#include "ui/MainThread.h"

#include <gtk/gtk.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PendingException.h"
#include "log/SystemLog.h"
#include "ui/LoadedLibrary.h"
#include "ui/MainLoop.h"
#include "ui/ProcessJvm.h"
#include "ui/ProcessLifetime.h"

namespace platform::ui {

namespace {

// Room for the local references one loop iteration's work makes: the thread never
// returns to Java, so each iteration gets a frame of its own.
constexpr jint kIterationLocalFrame = 256;

enum class Startup { NotStarted, Starting, Running, Failed };

struct MainThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    Startup startup = Startup::NotStarted;
    std::atomic<GMainContext*> context{nullptr};
    std::atomic<std::thread::id> id{};
    JNIEnv* env = nullptr;  // written by the main thread before it reports Running
};

MainThreadState& state() {
    static ProcessLifetime<MainThreadState> instance;
    return instance.get();
}

JNIEnv* attachAsDaemon() {
    JavaVM* vm = processJavaVM();
    if (!vm) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_4, const_cast<char*>("Main thread"), nullptr};
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        NSLog("Main thread: could not attach to the Java VM");
        return nullptr;
    }
    return env;
}

// AWT's GTK look-and-feel may have loaded GTK 2 (its default on some JDKs); GTK 2 and
// GTK 3 cannot both run in one process, so the desktop refuses rather than hang.
bool gtk2Loaded() {
    return isLoaded("libgtk-x11-2.0.so.0");
}

bool initGtk() {
    // AWT speaks X11 (also under XWayland); views must live on the same server.
    gdk_set_allowed_backends("x11");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_init();
    G_GNUC_END_IGNORE_DEPRECATIONS
    // GTK's first step ignores SIGPIPE for the whole process: put the JVM's own handler
    // back at once, before the JVM's signal check can see the change.
    struct sigaction pipeAction {};
    sigaction(SIGPIPE, nullptr, &pipeAction);
    GdkLockScope lock;
    gtk_parse_args(nullptr, nullptr);
    sigaction(SIGPIPE, &pipeAction, nullptr);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    dispatchGtkEventsAsMainThreadWork();
    return true;
}

// False, with the reason logged, when GTK cannot run here.
bool startGtk() {
    if (gtk2Loaded()) {
        NSLog(
            "Main thread: GTK 2 is loaded in this process (the GTK look-and-feel); views need "
            "GTK 3: start Java with -Djdk.gtk.version=3 or use another look-and-feel");
        return false;
    }
    if (!initGtk()) {
        const char* display = g_getenv("DISPLAY");
        NSLog("Main thread: cannot open the X display %s", display ? display : "(DISPLAY not set)");
        return false;
    }
    return true;
}

void report(Startup result) {
    MainThreadState& s = state();
    std::lock_guard lock(s.mutex);
    s.startup = result;
    s.changed.notify_all();
}

void runLoop(JNIEnv* env, GMainContext* context) {
    // Runs for the life of the process; a daemon thread, so the VM's exit never waits for it.
    for (;;) {
        if (env && env->PushLocalFrame(kIterationLocalFrame) != JNI_OK) {
            env->ExceptionClear();
            env = nullptr;
        }
        g_main_context_iteration(context, TRUE);
        if (!env) continue;
        // What a source of another library left behind outside main-thread work.
        if (env->ExceptionCheck()) {
            NSLog("Main thread: a Java exception escaped a source outside main-thread work");
            clearPendingException(env);
        }
        env->PopLocalFrame(nullptr);
    }
}

void mainThreadBody() {
    MainThreadState& s = state();
    s.id.store(std::this_thread::get_id());
    JNIEnv* env = attachAsDaemon();
    if (!startGtk()) {
        s.id.store(std::thread::id{});
        if (env) {
            if (JavaVM* vm = processJavaVM()) vm->DetachCurrentThread();
        }
        report(Startup::Failed);
        return;
    }
    GMainContext* context = g_main_context_default();
    g_main_context_acquire(context);
    s.env = env;
    s.context.store(context);
    report(Startup::Running);
    runLoop(env, context);
}

}  // namespace

bool startMainThread() {
    MainThreadState& s = state();
    std::unique_lock lock(s.mutex);
    if (s.startup == Startup::NotStarted) {
        s.startup = Startup::Starting;
        // Lives as long as the process: nothing owns the main thread but the process.
        std::thread(mainThreadBody).detach();
    }
    s.changed.wait(lock, [&] { return s.startup != Startup::Starting; });
    return s.startup == Startup::Running;
}

bool isMainThread() {
    std::thread::id id = state().id.load();
    return id != std::thread::id{} && id == std::this_thread::get_id();
}

GMainContext* mainContext() {
    return state().context.load();
}

JNIEnv* mainThreadEnv() {
    return isMainThread() ? state().env : nullptr;
}

GdkLockScope::GdkLockScope() {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_enter();
    G_GNUC_END_IGNORE_DEPRECATIONS
}

GdkLockScope::~GdkLockScope() {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_leave();
    G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace platform::ui
