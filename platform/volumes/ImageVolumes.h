#pragma once
// Audio-CD images attached by the platform setting MELOTRAX_AUDIO_CD_IMAGES, a
// colon-separated list of CUE sheets in index order, so the volume service runs without
// a drive. Ejecting an image detaches it for the rest of the process.
#include <string>
#include <vector>

#include "volumes/MountedVolume.h"
#include "volumes/Volumes.h"

namespace platform::volumes {

// The attached images now: an audio CD for a sheet whose first track is AUDIO, a data CD
// otherwise. A sheet that cannot be read is skipped with one log line.
std::vector<MountedVolume> imageVolumes();

// kVolumeBusy for a sheet with a "REM LOCKED" line; kVolumeNotFound once detached.
VolumeStatus ejectImage(const std::string& sheetPath);

}  // namespace platform::volumes
