#pragma once
// The default notification centre: observers by name and sender; a post is delivered
// synchronously on the posting thread to every matching observer (on the main thread, each
// delivery as main-thread work).
#include <any>
#include <functional>
#include <map>
#include <string>

#include "ui/Export.h"

namespace platform::ui {

struct Notification {
    std::string name;
    const void* sender = nullptr;              // the object that posted, or none
    std::map<std::string, std::any> userInfo;  // may be empty
};

class DESKTOP_API NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // The process's one centre (shared by the libraries that link the desktop).
    static NotificationCenter& defaultCenter();

    // `name` empty: every name; `sender` null: every sender. One observer may be added
    // for several names.
    virtual void addObserver(const void* observer, std::string name, const void* sender,
                             Handler handler) = 0;

    // Removes the observer for every name and sender. When it returns, no handler of the
    // observer runs on another thread any more (one running on this thread may finish).
    virtual void removeObserver(const void* observer) = 0;

    virtual void post(const Notification& notification) = 0;

protected:
    virtual ~NotificationCenter() = default;
};

}  // namespace platform::ui
