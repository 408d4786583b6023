#pragma once
// What a pipeline that is late to preroll is waiting for, in words for its error.
#include <gst/gst.h>

#include <string>

namespace platform::movie {

// The elements below `bin` that have not reached PAUSED yet, innermost first, each with its
// state and the one it is going to ("pulsesink audio-out READY>PAUSED, ..."); empty when
// every element has.
std::string unprerolledElements(GstElement* bin);

}  // namespace platform::movie
