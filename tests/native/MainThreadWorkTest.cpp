// The main thread's work wrapper: which work holds GDK's lock, that work inside work never
// takes it twice, that a nested loop gives it up, and where main-thread objects are
// destroyed. GDK's lock is this test's own (installed before GTK starts), so the test can
// see who holds it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "Eventually.h"
#include "ui/MainThread.h"
#include "ui/MainThreadWork.h"
#include "ui/NotificationCenter.h"

using namespace std::chrono_literals;
using platform::ui::GdkLock;
using platform::ui::isMainThread;
using platform::ui::performOnMainThread;

namespace {

// GDK's lock, recording its owner; taken twice by one thread it notes that (GDK's own lock
// would deadlock there) and goes on.
struct RecordingLock {
    std::mutex mutex;
    std::atomic<std::thread::id> owner{};
    std::atomic<bool> takenTwice{false};
    int depth = 0;  // owner only
};

RecordingLock& gdkLock() {
    static RecordingLock lock;
    return lock;
}

void enterLock() {
    RecordingLock& l = gdkLock();
    if (l.owner.load() == std::this_thread::get_id()) {
        l.takenTwice = true;
        ++l.depth;
        return;
    }
    l.mutex.lock();
    l.owner = std::this_thread::get_id();
    l.depth = 1;
}

void leaveLock() {
    RecordingLock& l = gdkLock();
    if (--l.depth > 0) return;
    l.owner = std::thread::id{};
    l.mutex.unlock();
}

const bool lockInstalled = [] {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_set_lock_functions(G_CALLBACK(enterLock), G_CALLBACK(leaveLock));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}();

bool heldHere() {
    return gdkLock().owner.load() == std::this_thread::get_id();
}

// Runs `body` from a plain GLib idle on the main thread, outside the wrapper, as another
// library's source runs; waits until it has run.
void fromPlainSource(std::function<void()> body) {
    ASSERT_TRUE(platform::ui::startMainThread());
    std::atomic<bool> done{false};
    struct Call {
        std::function<void()> body;
        std::atomic<bool>* done;
    } call{std::move(body), &done};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            c->body();
            *c->done = true;
            return G_SOURCE_REMOVE;
        },
        &call);
    ASSERT_TRUE(eventually([&] { return done.load(); }));
}

// A GObject with a signal to connect to: an action's "activate".
struct Action {
    GSimpleAction* action = g_simple_action_new("test", nullptr);
    ~Action() { g_object_unref(action); }
    void connect(GdkLock lock, std::function<void()>* handler) {
        platform::ui::connectMainThreadSignal(
            action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
                (*static_cast<std::function<void()>*>(h))();
            }),
            handler, nullptr, lock);
    }
    void emit() { g_action_activate(G_ACTION(action), nullptr); }
};

}  // namespace

TEST(MainThreadWork, QueuedCallsTimersSourcesSignalsAndNotificationsHoldGdksLock) {
    ASSERT_TRUE(lockInstalled && platform::ui::startMainThread());
    bool inCall = false;
    performOnMainThread([&] { inCall = heldHere(); }, true);
    EXPECT_TRUE(inCall) << "a queued call";

    std::atomic<int> timer{-1};
    auto once = platform::ui::scheduleTimer(1ms, false, [&] { timer = heldHere(); });
    ASSERT_TRUE(eventually([&] { return timer.load() >= 0; }));
    EXPECT_EQ(timer, 1) << "a timer";

    std::atomic<int> source{-1};
    platform::ui::addMainThreadSource(
        g_idle_source_new(),
        [](gpointer s) -> gboolean {
            *static_cast<std::atomic<int>*>(s) = heldHere();
            return G_SOURCE_REMOVE;
        },
        &source, nullptr);
    ASSERT_TRUE(eventually([&] { return source.load() >= 0; }));
    EXPECT_EQ(source, 1) << "a GLib source";

    bool inSignal = false, inNotification = false, outside = true;
    Action action;
    std::function<void()> handler = [&] { inSignal = heldHere(); };
    action.connect(GdkLock::kTake, &handler);
    int observer = 0;
    auto& centre = platform::ui::NotificationCenter::defaultCenter();
    centre.addObserver(&observer, "Probe", nullptr,
                       [&](const platform::ui::Notification&) { inNotification = heldHere(); });
    fromPlainSource([&] {
        outside = heldHere();
        action.emit();
        centre.post({"Probe", nullptr, {}});
    });
    centre.removeObserver(&observer);
    EXPECT_FALSE(outside) << "a plain source holds nothing";
    EXPECT_TRUE(inSignal) << "a library's signal";
    EXPECT_TRUE(inNotification) << "a notification posted from a plain source";
    EXPECT_FALSE(gdkLock().takenTwice);
}

TEST(MainThreadWork, WorkInsideWorkAndUnderGtksLockNeverTakesItAgain) {
    ASSERT_TRUE(platform::ui::startMainThread());
    int observer = 0;
    auto& centre = platform::ui::NotificationCenter::defaultCenter();
    bool inNotification = false, inNested = false, inWidgetSignal = false;
    centre.addObserver(&observer, "Nested", nullptr,
                       [&](const platform::ui::Notification&) { inNotification = heldHere(); });
    Action library, widget;
    std::function<void()> nested = [&] {
        centre.post({"Nested", nullptr, {}});
        performOnMainThread([&] { inNested = heldHere(); }, true);  // answers at once
    };
    library.connect(GdkLock::kTake, &nested);
    std::function<void()> underGtk = [&] {
        performOnMainThread([&] { inWidgetSignal = heldHere(); }, true);
    };
    widget.connect(GdkLock::kHeldByEmitter, &underGtk);

    performOnMainThread([&] { library.emit(); }, true);
    // GTK's own sources run under its lock, as its frame clock and its widgets do.
    std::atomic<bool> done{false};
    struct Emit {
        Action* widget;
        std::atomic<bool>* done;
    } emit{&widget, &done};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_add_idle(
        [](gpointer data) -> gboolean {
            auto* e = static_cast<Emit*>(data);
            e->widget->emit();
            *e->done = true;
            return G_SOURCE_REMOVE;
        },
        &emit);
    G_GNUC_END_IGNORE_DEPRECATIONS
    ASSERT_TRUE(eventually([&] { return done.load(); }));
    centre.removeObserver(&observer);
    EXPECT_TRUE(inNotification && inNested && inWidgetSignal);
    EXPECT_FALSE(gdkLock().takenTwice);
}

TEST(MainThreadWork, GtkEventsRunAsMainThreadWorkUnderGdksEventLock) {
    ASSERT_TRUE(platform::ui::startMainThread());
    GtkWidget* window = nullptr;
    std::atomic<bool> deleted{false};
    bool inHandler = false;
    std::function<void()> onDelete = [&] {
        performOnMainThread([&] { inHandler = heldHere(); }, true);
        deleted = true;
    };
    performOnMainThread(
        [&] {
            window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            gtk_widget_realize(window);
            // A plain handler: the event itself is main-thread work.
            g_signal_connect(window, "delete-event",
                             G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer h) -> gboolean {
                                 (*static_cast<std::function<void()>*>(h))();
                                 return TRUE;
                             }),
                             &onDelete);
            GdkEvent* event = gdk_event_new(GDK_DELETE);
            event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
            gdk_event_put(event);  // dispatched later by GDK's event source
            gdk_event_free(event);
        },
        true);
    ASSERT_TRUE(eventually([&] { return deleted.load(); }));
    performOnMainThread([&] { gtk_widget_destroy(window); }, true);
    EXPECT_TRUE(inHandler);
    EXPECT_FALSE(gdkLock().takenTwice);
}

TEST(MainThreadWork, ANestedLoopGivesUpGdksLockWhileItRuns) {
    ASSERT_TRUE(platform::ui::startMainThread());
    struct Run {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        std::atomic<bool> otherGotIt{false}, heldInLoop{false}, heldAfter{false}, done{false};
    } run;
    // A modal loop run from a source (as a dialog from a signal handler); another thread
    // takes GDK's lock meanwhile, then ends the loop from a source of its own.
    platform::ui::addMainThreadSource(
        g_idle_source_new(),
        [](gpointer data) -> gboolean {
            auto* r = static_cast<Run*>(data);
            std::thread other([r] {
                if (eventually([] { return gdkLock().mutex.try_lock(); })) {
                    r->otherGotIt = true;
                    gdkLock().mutex.unlock();
                }
                platform::ui::addMainThreadSource(
                    g_idle_source_new(),
                    [](gpointer data) -> gboolean {
                        auto* r = static_cast<Run*>(data);
                        r->heldInLoop = heldHere();
                        g_main_loop_quit(r->loop);
                        return G_SOURCE_REMOVE;
                    },
                    r, nullptr);
            });
            platform::ui::runNestedMainLoop(r->loop);
            r->heldAfter = heldHere();
            other.join();
            r->done = true;
            return G_SOURCE_REMOVE;
        },
        &run, nullptr);
    ASSERT_TRUE(eventually([&] { return run.done.load(); }, 20s));
    g_main_loop_unref(run.loop);
    EXPECT_TRUE(run.otherGotIt) << "another thread could take GDK's lock during the loop";
    EXPECT_TRUE(run.heldInLoop) << "a source the loop ran took it again itself";
    EXPECT_TRUE(run.heldAfter) << "the outer work holds it again after the loop";
    EXPECT_FALSE(gdkLock().takenTwice);
}

TEST(MainThreadDeleter, TheLastShareDroppedInsideMainThreadWorkGoesOnlyAfterIt) {
    ASSERT_TRUE(platform::ui::startMainThread());
    struct View {
        std::atomic<int>* destroyedOnMain;
        ~View() { *destroyedOnMain = isMainThread() ? 1 : 0; }
    };
    std::atomic<int> destroyed{-1};
    std::shared_ptr<View> view(new View{&destroyed}, platform::ui::MainThreadDeleter{});
    int duringCall = -2;
    performOnMainThread(
        [&] {
            view.reset();  // as a callback that releases its view
            duringCall = destroyed;
        },
        true);
    EXPECT_EQ(duringCall, -1) << "destroyed inside the work that let it go";
    ASSERT_TRUE(eventually([&] { return destroyed.load() >= 0; }));
    EXPECT_EQ(destroyed, 1);

    std::atomic<int> second{-1};
    std::shared_ptr<View> other(new View{&second}, platform::ui::MainThreadDeleter{});
    other.reset();  // from a thread of its own: gone, on the main thread, when reset returns
    EXPECT_EQ(second, 1);
}
