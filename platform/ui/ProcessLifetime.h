#pragma once
// An object that lives until the process ends and is never destroyed: the main thread
// keeps running while exit() runs the static destructors, so its state must outlast them.
#include <new>
#include <utility>

namespace platform::ui {

template <typename T>
class ProcessLifetime {
public:
    template <typename... Args>
    explicit ProcessLifetime(Args&&... args) {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    ProcessLifetime(const ProcessLifetime&) = delete;
    ProcessLifetime& operator=(const ProcessLifetime&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace platform::ui
