#pragma once
// Optical drives through libcdio: a drive is a volume while it holds a disc with audio
// tracks (CD-DA or mixed mode), named by the disc's CD-TEXT album title.
#include <optional>
#include <string>
#include <vector>

#include "volumes/MountedVolume.h"
#include "volumes/Volumes.h"

namespace platform::volumes {

// The audio CD that libcdio finds at source (a drive's device, or an image file that
// one of libcdio's image drivers reads); missing when it cannot be opened or has no
// audio track.
std::optional<MountedVolume> discVolume(const std::string& source);

// The drives holding an audio CD now.
std::vector<MountedVolume> driveVolumes();

// Opens the tray; kVolumeBusy when the drive refuses (busy, locked, no tray).
VolumeStatus ejectDrive(const std::string& device);

}  // namespace platform::volumes
