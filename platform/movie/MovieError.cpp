#include "movie/Movie.h"

namespace platform::movie {

// One log line: GStreamer's debug strings carry line breaks.
std::string MovieError::description() const {
    std::string text = debug.empty() ? message : message + " (" + debug + ")";
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace platform::movie
