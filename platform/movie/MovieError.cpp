#include "movie/Movie.h"

namespace platform::movie {

std::string MovieError::description() const {
    return debug.empty() ? message : message + " (" + debug + ")";
}

}  // namespace platform::movie
