// The desktop's main thread on a private X server: one thread, calls in order, waiting
// or not, at once when already there; timers on its run loop.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "ui/MainThread.h"

using namespace std::chrono_literals;
using platform::ui::isMainThread;
using platform::ui::performOnMainThread;
using platform::ui::scheduleTimer;
using platform::ui::startMainThread;

namespace {

// The call captures a local by reference, which is only sound because it waits: the id is written
// before this function returns.
std::thread::id mainThreadId() {
    std::thread::id id;
    EXPECT_TRUE(performOnMainThread([&] { id = std::this_thread::get_id(); }, true));
    return id;
}

}  // namespace

TEST(MainThread, OneThreadRunsEveryCallAndWaitingReturnsAfterIt) {
    ASSERT_TRUE(startMainThread());
    EXPECT_FALSE(isMainThread());
    std::thread::id first = mainThreadId();
    EXPECT_NE(first, std::this_thread::get_id());
    bool ranThere = false;
    std::thread other([&] {
        performOnMainThread([&] { ranThere = isMainThread(); }, true);
        EXPECT_EQ(mainThreadId(), first);
    });
    // Joined before ranThere is read, since the other thread is the one that waited for it to be
    // set.
    other.join();
    EXPECT_TRUE(ranThere);
    EXPECT_TRUE(startMainThread());  // already running: same thread
    EXPECT_EQ(mainThreadId(), first);
}

TEST(MainThread, CallsFromThreeThreadsRunInEachThreadsOrder) {
    // Enough calls from each sender for their queueing to overlap, so that a lost or swapped call
    // has a chance to show.
    constexpr int kPerThread = 1000;
    std::mutex mutex;
    std::vector<std::pair<int, int>> seen;
    std::atomic<int> offMain{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                performOnMainThread(
                    [&, t, i] {
                        if (!isMainThread()) ++offMain;
                        std::lock_guard lock(mutex);
                        seen.emplace_back(t, i);
                    },
                    false);
            }
        });
    }
    for (auto& s : senders) s.join();
    // Waiting for an empty call works as a barrier. All senders are joined, so their calls are
    // queued ahead of it and have run when it returns; seen can then be read without the mutex.
    performOnMainThread([] {}, true);  // behind every call queued above
    ASSERT_EQ(seen.size(), 3u * kPerThread);
    EXPECT_EQ(offMain, 0);
    // The next number expected from each sender. Calls of different senders may mix freely, but
    // those of one sender must come as 0, 1, 2 and so on.
    std::array<int, 3> next{};
    for (auto [t, i] : seen) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
}

TEST(MainThread, OnTheMainThreadACallForLaterQueuesBehindEarlierOnesAndAWaitingOneRunsAtOnce) {
    std::vector<int> order;  // main thread only
    std::mutex gate;
    std::atomic<bool> queuedAll{false};
    gate.lock();  // holds the main thread until the call from this thread is queued
    performOnMainThread(
        [&] {
            // Blocks the first call until the one pushing 3 is queued. Then 1 is added, 4 goes to
            // the end of the queue behind 3, and 2 runs at once inside this call, because waiting
            // for a queued call from the main thread itself would never end.
            std::lock_guard held(gate);
            order.push_back(1);
            EXPECT_TRUE(performOnMainThread([&] { order.push_back(4); }, false));
            EXPECT_TRUE(performOnMainThread([&] { order.push_back(2); }, true));
            queuedAll = true;
        },
        false);
    performOnMainThread([&] { order.push_back(3); }, false);
    gate.unlock();
    // Without this wait the reading call below could be queued before the one that pushes 4.
    ASSERT_TRUE(eventually([&] { return queuedAll.load(); }));
    std::vector<int> seen;
    // The vector is copied on the main thread, where all its writers run, so it needs no lock.
    performOnMainThread([&] { seen = order; }, true);  // behind all of them
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainThread, AFailingCallIsLoggedAndTheThreadGoesOn) {
    testing::internal::CaptureStderr();
    // The exception stays on the main thread and the waiting caller still returns; the test would
    // otherwise end here.
    performOnMainThread([] { throw std::runtime_error("broken call"); }, true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("broken call"), std::string::npos) << err;
    // A further call must still run and deliver an id.
    EXPECT_NE(mainThreadId(), std::thread::id{});
}

TEST(MainThread, WithoutADisplayNothingStartsAndCallsAreRefused) {
    // This style runs the death test in a freshly started process. A plain fork would copy the
    // state of a main thread started by earlier tests, but not the thread itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only when the start, the call and the timer are all refused.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            bool started = startMainThread();
            bool ran = performOnMainThread([] {}, true);
            bool timer = scheduleTimer(1ms, false, [] {}) != nullptr;
            std::exit(started || ran || timer ? 1 : 0);
        },
        testing::ExitedWithCode(0), "cannot open the X display");
}

TEST(MainTimer, OneShotFiresOnceOnTheMainThreadAndRepeatingGoesOn) {
    std::atomic<int> once{0}, repeated{0};
    std::atomic<bool> offMain{false};
    auto single = scheduleTimer(10ms, false, [&] {
        if (!isMainThread()) offMain = true;
        ++once;
    });
    auto repeating = scheduleTimer(5ms, true, [&] { ++repeated; });
    ASSERT_TRUE(single && repeating);
    // Five rounds of 5 ms take longer than the single 10 ms, so the one-shot timer has had its
    // turn by then.
    EXPECT_TRUE(eventually([&] { return repeated >= 5; }));
    EXPECT_EQ(once, 1);
    repeating.reset();
    // Destroying the timer waits for a running callback, so this count is final; the pause of ten
    // periods would reveal a later one.
    int stopped = repeated;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(repeated, stopped);
    EXPECT_FALSE(offMain);
}

TEST(MainTimer, DestroyedBeforeItFiresItNeverRuns) {
    std::atomic<int> fired{0};
    auto timer = scheduleTimer(30ms, false, [&] { ++fired; });
    timer.reset();
    // Well past the 30 ms at which the timer would have fired.
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(fired, 0);
}

TEST(MainTimer, DestroyingWaitsForARunningCallback) {
    std::atomic<bool> entered{false}, finished{false};
    auto timer = scheduleTimer(1ms, false, [&] {
        entered = true;
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    // Makes sure that the reset meets a callback already in its 100 ms sleep, not a timer that has
    // yet to fire.
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    // The callback writes to locals of this test, so a reset that returned early could leave it
    // writing to variables that are gone.
    timer.reset();
    EXPECT_TRUE(finished);
}

TEST(MainTimer, ARepeatingTimerCanEndItselfFromItsCallback) {
    std::atomic<int> fired{0};
    std::unique_ptr<platform::ui::Timer> timer;
    // Made on the main thread, so its callback cannot run before `timer` is set.
    performOnMainThread(
        [&] {
            timer = scheduleTimer(2ms, true, [&] {
                // The timer is destroyed inside its own callback, on the main thread, so the
                // destructor must not wait for the callback here as it does for other threads; it
                // would wait for itself.
                if (++fired == 3) timer.reset();
            });
        },
        true);
    ASSERT_TRUE(eventually([&] { return fired >= 3; }));
    // Room for some fifteen more periods, so a timer that went on would push the count past 3.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(fired, 3);
    bool gone = false;
    // The pointer is changed on the main thread, so it is also read there.
    performOnMainThread([&] { gone = timer == nullptr; }, true);
    EXPECT_TRUE(gone);
}
