#include "volumes/VolumeName.h"

#include "foundation/Text.h"
#include "volumes/Volumes.h"

namespace platform::volumes {

String volumeName(std::string_view utf8, std::u16string_view fallback) {
    String name = fromUtf8(utf8);
    if (name.empty()) name = String(fallback);
    if (name.size() > kVolumeNameMaxUnits) {
        std::size_t cut = kVolumeNameMaxUnits;
        char16_t last = name[cut - 1];
        if (last >= 0xD800 && last <= 0xDBFF) --cut;  // its low half would be lost
        name.resize(cut);
    }
    return name;
}

}  // namespace platform::volumes
