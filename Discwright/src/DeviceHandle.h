#pragma once
// A device handle: one retain of a device, as a Java long. Each handle owns its own
// reference, so the device lives until its last handle is released (and no query still
// runs on it); 0, and a handle already released, are no device.
#include <jni.h>

#include "disc/Device.h"

jlong retainedHandle(platform::disc::DeviceRef device);
// The device of a live handle, shared for the caller's use; null otherwise.
platform::disc::DeviceRef sharedDeviceOf(jlong handle);
// Drops the handle's retain; the handle is dead afterwards.
void releaseHandle(jlong handle);
