#include <cstdlib>
#include <map>
#include <mutex>

#include "disc/Device.h"
#include "disc/ImageRecorder.h"
#include "disc/LibburnDrive.h"

// The device list: libburn's drives, then the image recorder when one is attached.
//
// Setting of the platform layer: MELOTRAX_IMAGE_RECORDER=<path of the CUE sheet> attaches
// the image recorder, which writes its burns as that CUE sheet and an image beside it.

namespace platform::disc {
namespace {

std::mutex registryMutex;

// A drive keeps its object while anyone holds it, so two lookups give the same device.
std::vector<DeviceRef> libburnDevices() {
    static std::map<std::string, std::weak_ptr<libburn::LibburnDrive>> known;
    // While a drive burns libburn will not scan; the drives of the last scan still stand.
    static std::vector<libburn::ScannedDrive> lastScan;
    std::vector<DeviceRef> devices;
    {
        auto lock = libburn::lockLibrary();
        if (auto scanned = libburn::scan()) lastScan = std::move(*scanned);
    }
    for (auto& drive : lastScan) {
        auto existing = known[drive.address].lock();
        if (!existing) {
            existing = std::make_shared<libburn::LibburnDrive>(drive);
            known[drive.address] = existing;
        }
        devices.push_back(existing);
    }
    return devices;
}

// One recorder per image path for the life of the process, like a drive that stays attached.
DeviceRef attachedImageRecorder() {
    static std::map<std::string, DeviceRef> recorders;
    const char* path = std::getenv("MELOTRAX_IMAGE_RECORDER");
    if (!path || !*path) return nullptr;
    DeviceRef& recorder = recorders[path];
    if (!recorder) recorder = std::make_shared<ImageRecorder>(path);
    return recorder;
}

}  // namespace

std::vector<DeviceRef> Device::devices() {
    std::lock_guard lock(registryMutex);
    std::vector<DeviceRef> devices = libburnDevices();
    if (DeviceRef recorder = attachedImageRecorder()) devices.push_back(recorder);
    return devices;
}

}  // namespace platform::disc
