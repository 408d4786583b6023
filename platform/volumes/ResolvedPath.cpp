#include "volumes/ResolvedPath.h"

#include <climits>
#include <cstdlib>

namespace platform::volumes {

std::string resolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

}  // namespace platform::volumes
