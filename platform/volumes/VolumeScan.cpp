// The volume list behind FSGetVolumeInfo and FSEjectVolumeSync, numbered as it is
// found: drives, the desktop's audio-CD mounts, attached images.
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "volumes/CdioDrives.h"
#include "volumes/GioMounts.h"
#include "volumes/ImageVolumes.h"
#include "volumes/ReferenceNumbers.h"
#include "volumes/VolumeOrder.h"
#include "volumes/Volumes.h"

namespace platform::volumes {
namespace {

struct ScannedVolume {
    VolumeRefNum number;
    std::uint16_t filesystemID;
    std::uint16_t signature;
    String name;
};

// Which volumes have which numbers, and how to eject each, as of the latest look.
struct Registry {
    std::mutex mutex;
    ReferenceNumbers numbers;
    std::map<std::string, MountedVolume> byKey;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

// Each thread scans on its own look, taken at index 1.
thread_local std::optional<std::vector<ScannedVolume>> threadLook;

std::vector<MountedVolume> mountedNow() {
    return inIndexOrder(driveVolumes(), gioMounts(), imageVolumes());
}

std::vector<ScannedVolume> look() {
    std::vector<MountedVolume> volumes = mountedNow();
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    std::set<std::string> present;
    std::map<std::string, MountedVolume> byKey;
    std::vector<ScannedVolume> scanned;
    for (MountedVolume& volume : volumes) {
        if (!present.insert(volume.key).second) continue;  // one volume, listed once
        VolumeRefNum number = shared.numbers.numberFor(volume.key);
        if (number == 0) continue;
        scanned.push_back({number, volume.filesystemID, volume.signature, volume.name});
        std::string key = volume.key;
        byKey.emplace(std::move(key), std::move(volume));
    }
    shared.numbers.keepOnly(present);
    shared.byKey = std::move(byKey);
    return scanned;
}

std::optional<MountedVolume> volumeNumbered(VolumeRefNum number) {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    const std::string* key = shared.numbers.keyOf(number);
    if (!key) return std::nullopt;
    auto found = shared.byKey.find(*key);
    if (found == shared.byKey.end()) return std::nullopt;
    return found->second;
}

}  // namespace

}  // namespace platform::volumes

using namespace platform::volumes;

VolumeStatus FSGetVolumeInfo(VolumeRefNum volume, std::uint32_t index, VolumeRefNum* actualVolume,
                             std::uint32_t whichInfo, VolumeFileSystemInfo* info,
                             VolumeName* name) {
    if (volume != 0 || index == 0) return kVolumeParamErr;
    if (index == 1 || !threadLook) threadLook = look();
    if (index > threadLook->size()) return kVolumeNotFound;
    const ScannedVolume& found = (*threadLook)[index - 1];
    if (actualVolume) *actualVolume = found.number;
    if (info && (whichInfo & kVolumeInfoFileSystem)) {
        info->filesystemID = found.filesystemID;
        info->signature = found.signature;
    }
    if (name) {
        name->length = static_cast<std::uint16_t>(found.name.size());
        found.name.copy(name->unicode, found.name.size());
    }
    return kVolumeNoErr;
}

VolumeStatus FSEjectVolumeSync(VolumeRefNum volume, std::uint32_t options) {
    if (options != 0) return kVolumeParamErr;
    std::optional<MountedVolume> target = volumeNumbered(volume);
    if (!target) return kVolumeNotFound;
    switch (target->source) {
        case VolumeSource::Drive:
            return ejectDrive(target->target);
        case VolumeSource::Mount:
            return ejectGioMount(target->target);
        case VolumeSource::Image:
            return ejectImage(target->target);
    }
    return kVolumeParamErr;
}
