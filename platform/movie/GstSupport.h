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

}  // namespace platform::movie
