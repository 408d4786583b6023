#pragma once
#include <string>

namespace platform::volumes {

// The path with every link followed, so two names of one file or device compare equal;
// the path as given when it cannot be resolved.
std::string resolvedPath(const std::string& path);

}  // namespace platform::volumes
