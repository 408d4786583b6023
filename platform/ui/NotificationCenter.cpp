/*
 * Keeps a list of observers and calls the matching handlers on the thread that posts. A post
 * copies the matches under the mutex, then delivers them one by one without it, so handlers may
 * add, remove or post themselves. Each registration records the threads inside its handler, which
 * lets removeObserver wait until the handler has ended on other threads.
 */
#include "ui/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/MainThreadWork.h"
#include "ui/ProcessLifetime.h"

namespace platform::ui {

namespace {

struct Registration {
    const void* observer;
    std::string name;
    const void* sender;
    NotificationCenter::Handler handler;
    bool removed = false;                     // guarded by the centre's mutex
    std::vector<std::thread::id> deliveries;  // threads inside the handler now

    // An empty name or a null sender matches anything; with both, the observer gets every
    // notification.
    bool matches(const Notification& n) const {
        return (name.empty() || name == n.name) && (!sender || sender == n.sender);
    }
};

class DefaultCenter final : public NotificationCenter {
public:
    void addObserver(const void* observer, std::string name, const void* sender,
                     Handler handler) override {
        if (!handler) return;
        auto entry = std::make_shared<Registration>(
            Registration{observer, std::move(name), sender, std::move(handler), false, {}});
        std::lock_guard lock(mutex_);
        registrations_.push_back(std::move(entry));
    }

    void removeObserver(const void* observer) override {
        std::unique_lock lock(mutex_);
        std::vector<std::shared_ptr<Registration>> gone;
        std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
            if (r->observer != observer) return false;
            r->removed = true;
            // The shared pointers keep the removed entries alive for the wait below, after the
            // list has dropped them.
            gone.push_back(r);
            return true;
        });
        // A handler running on this thread (we are inside it) may finish; others are waited for.
        auto self = std::this_thread::get_id();
        // With deliveries {self} the wait ends at once, as waiting for itself would never end;
        // with {self, other} it lasts until the other thread leaves. No match at all also returns
        // at once.
        delivered_.wait(lock, [&] {
            return std::ranges::all_of(gone, [&](const auto& r) {
                return std::ranges::all_of(r->deliveries, [&](auto id) { return id == self; });
            });
        });
    }

    void post(const Notification& notification) override {
        std::vector<std::shared_ptr<Registration>> matching;
        {
            std::lock_guard lock(mutex_);
            for (const auto& r : registrations_) {
                if (r->matches(notification)) matching.push_back(r);
            }
        }
        for (const auto& r : matching) deliver(*r, notification);
    }

private:
    void deliver(Registration& r, const Notification& notification) {
        auto self = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex_);
            // The observer may have been removed since post copied the list. Checking and
            // recording the delivery under one lock means a removal either stops this call or
            // waits for it.
            if (r.removed) return;
            r.deliveries.push_back(self);
        }
        struct Done {
            DefaultCenter& centre;
            Registration& r;
            std::thread::id self;
            ~Done() {
                std::lock_guard lock(centre.mutex_);
                // Erases one entry only: a handler that posts to itself has its thread listed
                // twice, and the outer call must stay recorded. As a destructor this also runs
                // when the handler throws.
                r.deliveries.erase(std::ranges::find(r.deliveries, self));
                centre.delivered_.notify_all();
            }
        } done{*this, r, self};
        // On the main thread a post may come from a source outside main-thread work.
        MainThreadWork work(GdkLock::kTake, "a notification");
        // The work scope was declared after done, so it closes first: the delivery counts as
        // finished only when its frame and lock are dealt with.
        r.handler(notification);
    }

    std::mutex mutex_;
    std::condition_variable delivered_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    static ProcessLifetime<DefaultCenter> centre;
    return centre.get();
}

}  // namespace platform::ui
