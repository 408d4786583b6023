#include "DeviceHandle.h"

#include <memory>

#include "Handles.h"

namespace {

// One handle's retain of its device.
struct Retain {
    platform::disc::DeviceRef device;
};

}  // namespace

jlong retainedHandle(platform::disc::DeviceRef device) {
    // The Java side owns the retain from here until releaseHandle.
    return Handles<Retain>::add(std::make_shared<Retain>(Retain{std::move(device)}));
}

platform::disc::DeviceRef sharedDeviceOf(jlong handle) {
    std::shared_ptr<Retain> retain = Handles<Retain>::find(handle);
    return retain ? retain->device : nullptr;
}

void releaseHandle(jlong handle) {
    Handles<Retain>::release(handle);
}
