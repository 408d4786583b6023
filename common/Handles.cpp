/*
 * Maps each address to a shared owner under one mutex; a lookup copies the share, a release moves
 * it out.
 */
#include "Handles.h"

namespace jnikit {

jlong HandleTable::add(std::shared_ptr<void> object, const void* address) {
    jlong handle = handleOf(address);
    std::lock_guard lock(mutex_);
    objects_[handle] = std::move(object);
    return handle;
}

std::shared_ptr<void> HandleTable::find(jlong handle) const {
    if (handle == 0) return nullptr;
    std::lock_guard lock(mutex_);
    auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second;
}

std::shared_ptr<void> HandleTable::release(jlong handle) {
    if (handle == 0) return nullptr;
    std::shared_ptr<void> object;
    std::lock_guard lock(mutex_);
    auto found = objects_.find(handle);
    if (found == objects_.end()) return nullptr;
    // Moved out before the erase, so the object's destructor cannot run while the mutex is held;
    // the caller drops the share.
    object = std::move(found->second);
    objects_.erase(found);
    return object;
}

}  // namespace jnikit
