#include "movie/GstSupport.h"

#include <mutex>

#include "movie/RequiredElements.h"

namespace platform::movie {

namespace {

// playbin takes the highest-ranked source for http: and https:. The libsoup one crashes
// when a request is cancelled just as its answer arrives (libsoup 3.2 finishes the message,
// then closes the answer's stream without one: a movie replaced or seeked while it loads);
// the libcurl one has no such window.
void preferCurlHttpSource() {
    GstPluginFeature* curl = gst_registry_lookup_feature(gst_registry_get(), "curlhttpsrc");
    if (!curl) return;
    gst_plugin_feature_set_rank(curl, GST_RANK_PRIMARY + 1);
    gst_object_unref(curl);
}

}  // namespace

bool ensureGStreamer(std::optional<MovieError>* error) {
    static std::once_flag once;
    static std::optional<MovieError> failure;
    std::call_once(once, [] {
        GError* err = nullptr;
        // GStreamer would install its own SIGSEGV handler while it loads plugins; in a JVM
        // that signal is the VM's (null checks, safepoints), so it must never be taken.
        gst_segtrap_set_enabled(FALSE);
        if (!gst_init_check(nullptr, nullptr, &err)) {
            failure = MovieError{"GStreamer could not be initialised",
                                 err ? err->message : std::string()};
        } else {
            preferCurlHttpSource();
            checkRequiredElements();
        }
        if (err) g_error_free(err);
    });
    if (failure && error) *error = failure;
    return !failure;
}

MovieError errorFromMessage(GstMessage* message) {
    GError* err = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        gst_message_parse_warning(message, &err, &debug);
    } else {
        gst_message_parse_error(message, &err, &debug);
    }
    MovieError result{err ? err->message : "unknown error", debug ? debug : ""};
    if (err) g_error_free(err);
    g_free(debug);
    return result;
}

std::optional<MovieError> popError(GstBus* bus, GstClockTime timeout) {
    GstMessagePtr message(gst_bus_timed_pop_filtered(bus, timeout, GST_MESSAGE_ERROR));
    if (!message) return std::nullopt;
    return errorFromMessage(message.get());
}

void keepSoundServerLoop() {
    static std::mutex lock;
    static GstElement* keeper = nullptr;  // for the life of the process
    std::lock_guard guard(lock);
    if (keeper) return;
    GstElement* sink = gst_element_factory_make("pulsesink", "sound-server-loop");
    if (!sink) return;
    gst_object_ref_sink(sink);
    g_object_set(sink, "client-name", "sound output keeper", nullptr);
    if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        return;
    }
    keeper = sink;
}

MovieError missingElement(const char* factory) {
    return MovieError{std::string("GStreamer element \"") + factory + "\" is not installed", ""};
}

}  // namespace platform::movie
