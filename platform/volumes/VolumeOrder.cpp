#include "volumes/VolumeOrder.h"

#include <set>
#include <string>

#include "volumes/ResolvedPath.h"

namespace platform::volumes {

std::vector<MountedVolume> inIndexOrder(std::vector<MountedVolume> drives,
                                        const std::vector<MountDescription>& mounts,
                                        std::vector<MountedVolume> images) {
    std::vector<MountedVolume> volumes = std::move(drives);
    std::set<std::string> drivesListed;
    for (const MountedVolume& drive : volumes) drivesListed.insert(resolvedPath(drive.device));
    for (const MountDescription& mount : mounts) {
        std::optional<MountedVolume> volume = cddaVolume(mount);
        if (!volume) continue;
        if (!volume->device.empty() && drivesListed.count(resolvedPath(volume->device))) continue;
        volumes.push_back(std::move(*volume));
    }
    for (MountedVolume& image : images) volumes.push_back(std::move(image));
    return volumes;
}

}  // namespace platform::volumes
