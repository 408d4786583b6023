#include "volumes/ReferenceNumbers.h"

#include <limits>

namespace platform::volumes {
namespace {

// -1, -2, ... -32768, then -1 again.
VolumeRefNum after(VolumeRefNum number) {
    return number == std::numeric_limits<VolumeRefNum>::min() ? VolumeRefNum(-1)
                                                              : VolumeRefNum(number - 1);
}

}  // namespace

VolumeRefNum ReferenceNumbers::numberFor(const std::string& key) {
    if (auto found = numbers_.find(key); found != numbers_.end()) return found->second;
    if (keys_.size() >= 32768) return 0;  // every negative number is taken
    while (keys_.count(next_)) next_ = after(next_);
    VolumeRefNum number = next_;
    next_ = after(next_);
    numbers_[key] = number;
    keys_[number] = key;
    return number;
}

void ReferenceNumbers::keepOnly(const std::set<std::string>& present) {
    for (auto it = numbers_.begin(); it != numbers_.end();) {
        if (present.count(it->first)) {
            ++it;
        } else {
            keys_.erase(it->second);
            it = numbers_.erase(it);
        }
    }
}

const std::string* ReferenceNumbers::keyOf(VolumeRefNum number) const {
    auto found = keys_.find(number);
    return found == keys_.end() ? nullptr : &found->second;
}

}  // namespace platform::volumes
