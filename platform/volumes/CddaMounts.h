#pragma once
// The desktop's audio-CD mounts as GIO's volume monitor shows them to file managers:
// a mount whose root is cdda://<drive>/.
#include <optional>
#include <string>

#include "volumes/MountedVolume.h"

namespace platform::volumes {

struct MountDescription {
    std::string name;        // the mount's display name (UTF-8)
    std::string rootUri;     // the URI of its root
    std::string unixDevice;  // its volume's unix-device identifier, when it has one
};

// The audio-CD volume of the mount; missing for any other kind of mount.
std::optional<MountedVolume> cddaVolume(const MountDescription& mount);

}  // namespace platform::volumes
