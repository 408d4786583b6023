#pragma once
// One volume as a source found it, before it has a reference number.
#include <cstdint>
#include <string>

#include "foundation/Types.h"

namespace platform::volumes {

enum class VolumeSource { Drive, Mount, Image };

struct MountedVolume {
    VolumeSource source = VolumeSource::Image;
    std::string target;  // what an eject acts on: device path, mount root URI, sheet path
    std::string key;     // the volume's identity: same key, same reference number
    std::string device;  // the drive holding the disc, when there is one
    std::uint16_t filesystemID = 0;
    std::uint16_t signature = 0;
    String name;  // at most 255 UTF-16 code units
};

// The file-system items of a volume that is not an audio CD.
inline constexpr std::uint16_t kDataCDFileSystemID = 0x4344;  // 'CD'
// The signature every volume here carries beside its file-system ID.
inline constexpr std::uint16_t kOpticalSignature = 0x4244;  // 'BD'

}  // namespace platform::volumes
