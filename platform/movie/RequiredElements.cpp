/*
 * Looks up each row of a fixed table among GStreamer's registered element factories and logs a
 * warning for each one not found. No element is created and no result is returned, so a missing
 * one does not stop the caller.
 */
#include "movie/RequiredElements.h"

#include <gst/gst.h>

#include "log/SystemLog.h"

namespace platform::movie {

namespace {

struct RequiredElement {
    // The text in `without` continues the log line after "is missing, so", hence a clause without
    // a capital or full stop.
    const char* factory;
    const char* package;
    const char* without;
};

// clang-format off
constexpr RequiredElement kRequired[] = {
    {"playbin",      "gstreamer1.0-plugins-base", "no movie loads"},
    {"appsrc",       "gstreamer1.0-plugins-base", "no movie loads from memory"},
    {"pulsesink",    "gstreamer1.0-pulseaudio",   "no movie loads (no sound output)"},
    {"gtksink",      "gstreamer1.0-gtk3",         "the video view shows no picture"},
    {"qtdemux",      "gstreamer1.0-plugins-good", "MPEG-4 and QuickTime files do not open"},
    {"avdec_h264",   "gstreamer1.0-libav",        "H.264 video does not decode"},
    {"avdec_aac",    "gstreamer1.0-libav",        "AAC sound does not decode"},
    {"curlhttpsrc",  "gstreamer1.0-plugins-bad",  "http: and https: movies load through the libsoup source"},
};
// clang-format on

}  // namespace

void checkRequiredElements() {
    for (const RequiredElement& element : kRequired) {
        GstElementFactory* factory = gst_element_factory_find(element.factory);
        if (factory) {
            // The lookup returns a reference of our own; only its existence matters here.
            gst_object_unref(factory);
            continue;
        }
        NSLog("*** WARNING *** GStreamer element \"%s\" is missing, so %s: install the package %s",
              element.factory, element.without, element.package);
    }
}

}  // namespace platform::movie
