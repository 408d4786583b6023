#pragma once
// The order of the volume list: drives, then the desktop's audio-CD mounts, then images.
#include <vector>

#include "volumes/CddaMounts.h"
#include "volumes/MountedVolume.h"

namespace platform::volumes {

// A mount of a disc whose drive is already listed is left out (devices compared after
// following links, so /dev/cdrom meets /dev/sr0), as is any mount that is no audio CD.
std::vector<MountedVolume> inIndexOrder(std::vector<MountedVolume> drives,
                                        const std::vector<MountDescription>& mounts,
                                        std::vector<MountedVolume> images);

}  // namespace platform::volumes
