#pragma once
// Handles: the native objects the Java side holds, as the jlong it passes back. A handle is
// the object's address (zero-extended), or the address of the base the contract names; it
// is answered only while it is live: 0, a value never handed out and a released handle
// find nothing, and each export then answers as it does for 0.
//
// "Java owns one reference": the table holds the Java side's share of the object from
// add() to release(). An export or a platform callback takes a share of its own with
// find() (a callback that has the object itself: weak_from_this().lock()) for the length
// of its call, so a release on another thread, or from inside the call, never frees the
// object under it: the object goes with the last share. Where the
// object must be destroyed on a given thread (views on the main thread), its shared_ptr
// carries a deleter that takes it there (platform::ui::MainThreadDeleter).
#include <jni.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/ProcessLifetime.h"

namespace jnikit {

inline jlong handleOf(const void* address) {
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(address));
}

// The live handles of one kind of object.
class HandleTable {
public:
    jlong add(std::shared_ptr<void> object, const void* address);
    std::shared_ptr<void> find(jlong handle) const;
    // The handle is dead from here; the table's share is handed back (empty when not live).
    std::shared_ptr<void> release(jlong handle);

private:
    mutable std::mutex mutex_;
    std::unordered_map<jlong, std::shared_ptr<void>> objects_;
};

}  // namespace jnikit

template <typename T>
class Handles {
public:
    // Takes the Java side's share; the handle is `address`, the object's own by default.
    static jlong add(std::shared_ptr<T> object, const void* address = nullptr) {
        const void* key = address ? address : object.get();
        return object ? table().add(std::move(object), key) : 0;
    }
    static std::shared_ptr<T> find(jlong handle) {
        return std::static_pointer_cast<T>(table().find(handle));
    }
    static std::shared_ptr<T> release(jlong handle) {
        return std::static_pointer_cast<T>(table().release(handle));
    }

private:
    // Never destroyed: an object the host never released is not torn down while the
    // process exits, when the JVM its references belong to may be gone.
    static jnikit::HandleTable& table() {
        static platform::ProcessLifetime<jnikit::HandleTable> handles;
        return handles.get();
    }
};
