// The default notification centre: who is told of a post, on which thread, and what
// removing an observer guarantees.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ui/NotificationCenter.h"

using namespace std::chrono_literals;
using platform::ui::Notification;
using platform::ui::NotificationCenter;

namespace {

// Posts notifications to the shared default centre and checks which handlers run, on which thread,
// and what holds once removal returns. An observer is just an address, and the handlers write to
// the tests' own locals by reference. Observers must therefore be removed before a test returns,
// or a later post could write into a dead stack frame.
NotificationCenter& centre() {
    return NotificationCenter::defaultCenter();
}

}  // namespace

TEST(NotificationCenter, ObserversAreMatchedByNameAndSender) {
    int movieA = 0, movieB = 0;
    struct Case {
        std::string name;
        const void* sender;
        bool toAnyName, toDidEndFromA, toDidEndFromAny, toLoadState;
    };
    // Null is a wildcard on the observer's side only: "DidEnd" from movieB or from no sender
    // reaches the observer open to any sender, but not the one that asked for movieA.
    const std::vector<Case> cases = {
        {"DidEnd", &movieA, true, true, true, false},
        {"DidEnd", &movieB, true, false, true, false},
        {"DidEnd", nullptr, true, false, true, false},
        {"LoadState", &movieA, true, false, false, true},
        {"Other", &movieA, true, false, false, false},
    };
    int anyName = 0, didEndFromA = 0, didEndFromAny = 0, loadState = 0;
    // These are left uninitialised because only their addresses matter, as distinct identities.
    int o1, o2, o3, o4;
    centre().addObserver(&o1, "", nullptr, [&](const Notification&) { ++anyName; });
    centre().addObserver(&o2, "DidEnd", &movieA, [&](const Notification&) { ++didEndFromA; });
    centre().addObserver(&o3, "DidEnd", nullptr, [&](const Notification&) { ++didEndFromAny; });
    centre().addObserver(&o4, "LoadState", nullptr, [&](const Notification&) { ++loadState; });
    for (const Case& c : cases) {
        // Counting afresh for each row also catches a handler called twice for one post.
        anyName = didEndFromA = didEndFromAny = loadState = 0;
        centre().post(Notification{c.name, c.sender, {}});
        EXPECT_EQ(anyName, c.toAnyName ? 1 : 0) << c.name;
        EXPECT_EQ(didEndFromA, c.toDidEndFromA ? 1 : 0) << c.name;
        EXPECT_EQ(didEndFromAny, c.toDidEndFromAny ? 1 : 0) << c.name;
        EXPECT_EQ(loadState, c.toLoadState ? 1 : 0) << c.name;
    }
    for (const void* o : {&o1, &o2, &o3, &o4}) centre().removeObserver(o);
}

TEST(NotificationCenter, PostsAreDeliveredOnThePostingThreadWithTheirUserInfo) {
    int observer;
    // A default thread id stands for no thread, so a post that was never delivered cannot match
    // the poster.
    std::thread::id deliveredOn;
    int value = 0;
    centre().addObserver(&observer, "Tick", nullptr, [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        value = std::any_cast<int>(n.userInfo.at("count"));
    });
    std::thread::id poster;
    std::thread t([&] {
        poster = std::this_thread::get_id();
        centre().post(Notification{"Tick", nullptr, {{"count", 7}}});
    });
    // The join orders the handler's writes before the reads below, so plain variables are enough.
    t.join();
    EXPECT_EQ(deliveredOn, poster);
    EXPECT_EQ(value, 7);
    centre().removeObserver(&observer);
}

TEST(NotificationCenter, RemovingAnObserverDropsItForEveryName) {
    int observer, other;
    int told = 0, otherTold = 0;
    centre().addObserver(&observer, "A", nullptr, [&](const Notification&) { ++told; });
    centre().addObserver(&observer, "B", nullptr, [&](const Notification&) { ++told; });
    // A second observer under "A" shows that removal goes by address and leaves the name's other
    // observers alone.
    centre().addObserver(&other, "A", nullptr, [&](const Notification&) { ++otherTold; });
    centre().removeObserver(&observer);
    centre().post(Notification{"A", nullptr, {}});
    centre().post(Notification{"B", nullptr, {}});
    EXPECT_EQ(told, 0);
    EXPECT_EQ(otherTold, 1);
    centre().removeObserver(&other);
}

TEST(NotificationCenter, RemovalWaitsForAHandlerRunningOnAnotherThread) {
    int observer;
    std::atomic<bool> entered{false}, finished{false};
    centre().addObserver(&observer, "Slow", nullptr, [&](const Notification&) {
        entered = true;
        // Keeps the handler busy while removal is called; a removal that did not wait would return
        // with finished still false.
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    std::thread poster([&] { centre().post(Notification{"Slow", nullptr, {}}); });
    while (!entered) std::this_thread::sleep_for(1ms);
    centre().removeObserver(&observer);
    // Checked before the join, which would otherwise let the handler finish and hide a removal
    // that returned early.
    EXPECT_TRUE(finished);
    poster.join();
}

TEST(NotificationCenter, AHandlerMayRemoveItsOwnObserver) {
    int observer;
    int told = 0;
    centre().addObserver(&observer, "Once", nullptr, [&](const Notification&) {
        ++told;
        // Runs inside post on the same thread, so waiting here for running handlers to end would
        // deadlock.
        centre().removeObserver(&observer);
    });
    centre().post(Notification{"Once", nullptr, {}});
    centre().post(Notification{"Once", nullptr, {}});
    EXPECT_EQ(told, 1);
}
