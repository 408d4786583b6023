#include "movie/GstMovie.h"

#include <algorithm>

#include "ui/MainThread.h"
#include "ui/NotificationCenter.h"

namespace platform::movie {

namespace {

constexpr GstClockTime kPrerollTimeout = 20 * GST_SECOND;
constexpr unsigned kPlayFlagText = 1u << 2;

GstElement* makeElement(const char* factory, const char* name, std::optional<MovieError>* error) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element && error) *error = missingElement(factory);
    return element;
}

// pulsesink opens its server connection in READY. Checking here gives a clear error
// where playbin would otherwise fail later, deep inside the load, or not at all.
std::optional<MovieError> connectAudio(GstElement* sink) {
    GstPtr<GstBus> bus(gst_bus_new());
    gst_element_set_bus(sink, bus.get());
    GstStateChangeReturn result = gst_element_set_state(sink, GST_STATE_READY);
    std::optional<MovieError> error;
    if (result == GST_STATE_CHANGE_FAILURE) {
        std::optional<MovieError> cause = popError(bus.get(), 0);
        error = MovieError{"No sound server is running: PulseAudio could not be reached",
                           cause ? cause->description() : std::string()};
        gst_element_set_state(sink, GST_STATE_NULL);
    }
    gst_element_set_bus(sink, nullptr);
    return error;
}

}  // namespace

std::shared_ptr<GstMovie> GstMovie::open(const std::string& uri,
                                         std::unique_ptr<MemorySource> memory,
                                         MovieVideoOutput* video, Wait wait,
                                         std::optional<MovieError>* error) {
    if (!ensureGStreamer(error)) return nullptr;
    // Its loop watches the bus; without one the movie plays but posts nothing.
    platform::ui::startMainThread();
    GstElement* playbin = makeElement("playbin", nullptr, error);
    if (!playbin) return nullptr;
    gst_object_ref_sink(playbin);
    GstElement* audio = makeElement("pulsesink", "audio-out", error);
    if (!audio) {
        gst_object_unref(playbin);
        return nullptr;
    }
    gst_object_ref_sink(audio);
    auto movie = std::make_shared<GstMovie>(playbin, audio, std::move(memory));
    if (auto failed = connectAudio(audio)) {
        if (error) *error = failed;
        return nullptr;
    }
    GstElement* videoSink = video ? video->makeVideoSink() : nullptr;
    if (!videoSink) {
        videoSink = makeElement("fakesink", "video-out", error);
        if (!videoSink) return nullptr;
        g_object_set(videoSink, "sync", TRUE, nullptr);
    }
    // Floating or not, the reference handed over is ours; playbin takes its own.
    if (g_object_is_floating(videoSink)) gst_object_ref_sink(videoSink);
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    g_object_set(playbin, "uri", uri.c_str(), "audio-sink", audio, "video-sink", videoSink, "flags",
                 flags & ~kPlayFlagText, nullptr);
    gst_object_unref(videoSink);
    if (movie->memory_) movie->memory_->attach(playbin);
    if (auto failed = movie->start(wait)) {
        if (error) *error = failed;
        return nullptr;
    }
    return movie;
}

GstMovie::GstMovie(GstElement* playbin, GstElement* audioSink, std::unique_ptr<MemorySource> memory)
    : playbin_(playbin),
      audioSink_(audioSink),
      bus_(gst_element_get_bus(playbin)),
      memory_(std::move(memory)) {}

GstMovie::~GstMovie() {
    // NULL first: it joins the streaming threads, so no other thread is inside
    // onBusMessage once the handler is removed.
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_element_set_state(audioSink_, GST_STATE_NULL);
    gst_bus_remove_watch(bus_.get());
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    gst_bus_set_flushing(bus_.get(), TRUE);
    gst_object_unref(playbin_);
    gst_object_unref(audioSink_);
}

std::optional<MovieError> GstMovie::start(Wait wait) {
    if (wait == Wait::Async) watchBus();
    GstStateChangeReturn result = gst_element_set_state(playbin_, GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_FAILURE) {
        std::optional<MovieError> error = popError(bus_.get(), GST_SECOND);
        return error ? *error : MovieError{"The media could not be opened", ""};
    }
    if (wait == Wait::Async) return std::nullopt;
    if (result == GST_STATE_CHANGE_ASYNC) {
        result = gst_element_get_state(playbin_, nullptr, nullptr, kPrerollTimeout);
    }
    if (result == GST_STATE_CHANGE_FAILURE) {
        std::optional<MovieError> error = popError(bus_.get(), GST_SECOND);
        return error ? *error : MovieError{"The media could not be opened", ""};
    }
    if (result == GST_STATE_CHANGE_ASYNC) {
        return MovieError{"The media did not load in time", ""};
    }
    loadState_ = QTMovieLoadStateComplete;
    // The preroll's messages wait on the bus for the main thread.
    watchBus();
    return std::nullopt;
}

void GstMovie::watchBus() {
    gst_bus_set_sync_handler(bus_.get(), &GstMovie::onBusMessage, this, nullptr);
    // GLib's default context is the one the main thread's loop runs; the watch holds only
    // a weak reference, so a movie released meanwhile is simply gone.
    gst_bus_add_watch_full(bus_.get(), G_PRIORITY_DEFAULT, &GstMovie::onMainThreadMessage,
                           new std::weak_ptr<GstMovie>(weak_from_this()), [](gpointer weak) {
                               delete static_cast<std::weak_ptr<GstMovie>*>(weak);
                           });
}

// On the posting thread (often a streaming thread): atomics only, so queries see an end,
// an error or a finished seek at once; the message goes on to the main thread.
GstBusSyncReply GstMovie::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* movie = static_cast<GstMovie*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            movie->ended_ = true;
            movie->playing_ = false;
            break;
        case GST_MESSAGE_ERROR:
            movie->playing_ = false;
            break;
        case GST_MESSAGE_ASYNC_DONE:
            movie->seekPending_ = false;
            break;
        default:
            break;
    }
    return GST_BUS_PASS;
}

gboolean GstMovie::onMainThreadMessage(GstBus*, GstMessage* message, gpointer weakSelf) {
    if (auto movie = static_cast<std::weak_ptr<GstMovie>*>(weakSelf)->lock()) {
        movie->handle(message);
    }
    return G_SOURCE_CONTINUE;
}

void GstMovie::handle(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            gst_element_set_state(playbin_, GST_STATE_PAUSED);
            post(QTMovieDidEndNotification);
            break;
        case GST_MESSAGE_ERROR:
            fail(errorFromMessage(message));
            break;
        case GST_MESSAGE_ASYNC_DONE: {
            if (announcedPlayable_ || loadState_ < 0) break;
            announcedPlayable_ = true;
            if (loadState_ < QTMovieLoadStatePlayable) loadState_ = QTMovieLoadStatePlayable;
            std::optional<gint64> seek;
            {
                std::lock_guard lock(mutex_);
                seek.swap(deferredSeek_);
            }
            if (seek) seekTo(*seek);
            post(QTMovieLoadStateDidChangeNotification);
            break;
        }
        default:
            break;
    }
}

void GstMovie::fail(MovieError error) {
    {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::move(error);
    }
    playing_ = false;
    bool changed = loadState_.exchange(QTMovieLoadStateError) != QTMovieLoadStateError;
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    if (changed) post(QTMovieLoadStateDidChangeNotification);
}

void GstMovie::post(const char* name) {
    platform::ui::Notification notification;
    notification.name = name;
    notification.sender = static_cast<const Movie*>(this);
    platform::ui::NotificationCenter::defaultCenter().post(notification);
}

void GstMovie::play() {
    if (loadState_ < 0) return;
    if (ended_.exchange(false)) seekTo(0);
    playing_ = true;
    gst_element_set_state(playbin_, GST_STATE_PLAYING);
}

void GstMovie::stop() {
    playing_ = false;
    if (loadState_ < 0) return;
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

void GstMovie::autoplay() {
    // GStreamer starts a PLAYING pipeline by itself once it has prerolled.
    play();
}

float GstMovie::rate() const {
    return playing_ && !ended_ && loadState_ >= 0 ? 1.0f : 0.0f;
}

float GstMovie::volume() const {
    return volume_;
}

void GstMovie::setVolume(float volume) {
    volume_ = volume;
    g_object_set(playbin_, "volume", std::clamp(static_cast<double>(volume), 0.0, 10.0), nullptr);
}

QTTime GstMovie::duration() const {
    gint64 nanoseconds = 0;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0) {
        return QTIndefiniteTime();
    }
    return QTMakeTime(nanoseconds, GST_SECOND);
}

QTTime GstMovie::currentTime() const {
    if (seekPending_) return QTMakeTime(seekTarget_, GST_SECOND);
    {
        std::lock_guard lock(mutex_);
        if (deferredSeek_) return QTMakeTime(*deferredSeek_, GST_SECOND);
    }
    gint64 nanoseconds = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0) {
        nanoseconds = 0;
    }
    return QTMakeTime(nanoseconds, GST_SECOND);
}

void GstMovie::setCurrentTime(QTTime time) {
    double seconds = 0;
    if (!QTGetTimeInterval(time, &seconds) || loadState_ < 0) return;
    auto nanoseconds = static_cast<gint64>(std::max(0.0, seconds) * GST_SECOND);
    if (loadState_ < QTMovieLoadStatePlayable) {
        std::lock_guard lock(mutex_);
        deferredSeek_ = nanoseconds;
        return;
    }
    ended_ = false;
    seekTo(nanoseconds);
}

void GstMovie::seekTo(gint64 nanoseconds) {
    seekTarget_ = nanoseconds;
    seekPending_ = true;
    auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(playbin_, GST_FORMAT_TIME, flags, nanoseconds)) {
        seekPending_ = false;
    }
}

long GstMovie::loadState() const {
    return loadState_;
}

std::optional<MovieError> GstMovie::loadError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace platform::movie
