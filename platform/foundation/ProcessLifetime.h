#pragma once
// An object that lives until the process ends and is never destroyed: exit() runs the static
// destructors while other threads (the desktop's main thread) still use such state, and
// while objects the host never released still hold what the JVM may have let go.
#include <new>
#include <utility>

namespace platform {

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

}  // namespace platform
