#pragma once
// GIO's volume monitor: the mounts a file manager would show, and their eject.
#include <string>
#include <vector>

#include "volumes/CddaMounts.h"
#include "volumes/Volumes.h"

namespace platform::volumes {

// Every mount the monitor shows now (shadowed mounts left out), as descriptions.
std::vector<MountDescription> gioMounts();

// Ejects the mount with this root (unmounts it when it cannot eject); kVolumeBusy when
// GIO refuses, kVolumeNotFound when the mount has gone.
VolumeStatus ejectGioMount(const std::string& rootUri);

}  // namespace platform::volumes
