#pragma once
// Small GStreamer helpers of the movie service: one-time initialisation, owning
// references, errors as movie errors.
#include <gst/gst.h>

#include <memory>
#include <optional>
#include <string>

#include "movie/Movie.h"

namespace platform::movie {

// gst_init once per process; false (and *error) when GStreamer cannot start.
bool ensureGStreamer(std::optional<MovieError>* error);

struct GstObjectUnref {
    void operator()(gpointer object) const {
        if (object) gst_object_unref(object);
    }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const {
        if (message) gst_message_unref(message);
    }
};
template <typename T>
using GstPtr = std::unique_ptr<T, GstObjectUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;

// The text of an error or warning message.
MovieError errorFromMessage(GstMessage* message);

// The first error queued on the bus, waiting up to `timeout` for it.
std::optional<MovieError> popError(GstBus* bus, GstClockTime timeout);

MovieError missingElement(const char* factory);

// Once a sound server has been reached: one pulsesink of the process's own stays in READY
// from then on. pulsesink frees the loop its sinks share when the last of them closes, and
// a pipeline torn down while its decoders are still being plugged asks that loop for caps
// after it is gone (an assertion abort in libpulse). It has a connection of its own (its own
// client name), so a server that goes away and comes back leaves the movies' shared one
// free to be made anew.
void keepSoundServerLoop();

}  // namespace platform::movie
