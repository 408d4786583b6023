#include "DeviceHandle.h"

#include <memory>

namespace {

using Retain = platform::disc::DeviceRef;

Retain* retainOf(jlong handle) {
    return reinterpret_cast<Retain*>(static_cast<std::uintptr_t>(handle));
}

}  // namespace

jlong retainedHandle(platform::disc::DeviceRef device) {
    // The Java side owns the retain from here until releaseHandle.
    auto retain = std::make_unique<Retain>(std::move(device));
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(retain.release()));
}

platform::disc::Device* deviceOf(jlong handle) {
    return handle ? retainOf(handle)->get() : nullptr;
}

platform::disc::DeviceRef sharedDeviceOf(jlong handle) {
    return handle ? *retainOf(handle) : nullptr;
}

void releaseHandle(jlong handle) {
    std::unique_ptr<Retain> retain(handle ? retainOf(handle) : nullptr);
}
