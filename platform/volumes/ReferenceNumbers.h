#pragma once
// Reference numbers for volume identities: 16-bit, negative, the same for a volume while
// it stays, never handed to another volume until all 32767 numbers have been used.
#include <map>
#include <set>
#include <string>

#include "volumes/Volumes.h"

namespace platform::volumes {

class ReferenceNumbers {
public:
    // The volume's number, a new one for a key not seen since it was last forgotten;
    // 0 when all 32768 are taken.
    VolumeRefNum numberFor(const std::string& key);

    // Forgets every key not in present: those volumes are gone.
    void keepOnly(const std::set<std::string>& present);

    // The key holding the number, or null.
    const std::string* keyOf(VolumeRefNum number) const;

private:
    std::map<std::string, VolumeRefNum> numbers_;
    std::map<VolumeRefNum, std::string> keys_;
    VolumeRefNum next_ = -1;
};

}  // namespace platform::volumes
