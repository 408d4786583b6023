#include "movie/GstMovie.h"

#include <algorithm>

#include "movie/MovieWorker.h"
#include "movie/Mp3EncoderTag.h"
#include "movie/PipelineStates.h"
#include "movie/SoundClock.h"
#include "ui/MainThread.h"
#include "ui/NotificationCenter.h"

namespace platform::movie {

namespace {

// A file or buffer that has not prerolled fails once it has shown no sign of life (its
// source reading on, its pipeline posting) for kPrerollTimeout, or after kPrerollLimit in
// all: a busy machine prerolls slowly, a stuck pipeline not at all. Looked at every
// kPrerollCheck. After kPrerollNudge without a sign of life the pipeline is sent back to
// its start once: a parser that reads by pulling runs its own thread, and when that thread
// gets its whole stream out before decodebin has blocked the parser's new pad (seen with
// aiffparse, about one load in ten on a busy machine), the end is all that is left on the
// pad and nothing ever reaches the sink. The seek starts the stream again on the linked pad.
constexpr std::chrono::seconds kPrerollTimeout{20};
constexpr std::chrono::seconds kPrerollLimit{120};
constexpr std::chrono::seconds kPrerollCheck{1};
constexpr std::chrono::seconds kPrerollNudge{3};
constexpr unsigned kPlayFlagText = 1u << 2;
constexpr std::chrono::milliseconds kPositionInterval{200};

GstElement* makeElement(const char* factory, const char* name, std::optional<MovieError>* error) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element) {
        *error = missingElement(factory);
        return nullptr;
    }
    return GST_ELEMENT(gst_object_ref_sink(element));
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

std::optional<MovieError> unsupportedSource(const std::string& uri) {
    gchar* protocol = gst_uri_get_protocol(uri.c_str());
    std::string scheme = protocol ? protocol : "";
    g_free(protocol);
    if (scheme == "appsrc" || gst_uri_protocol_is_supported(GST_URI_SRC, scheme.c_str())) {
        return std::nullopt;
    }
    return MovieError{"No GStreamer source for \"" + scheme + "\" URLs is installed", uri};
}

// What the bus's sync handler needs: the movie (never kept alive by it) and which of its
// pipelines the bus belongs to.
struct BusTarget {
    std::weak_ptr<GstMovie> movie;
    unsigned generation;
};

bool fromPipeline(GstMessage* message) {
    return GST_MESSAGE_SRC(message) && GST_IS_PIPELINE(GST_MESSAGE_SRC(message));
}

}  // namespace

// One pipeline's elements. Destroyed on the worker: NULL joins the streaming threads.
struct GstMovie::Pipeline {
    GstElement* playbin = nullptr;
    GstElement* audioSink = nullptr;
    GstElement* videoSink = nullptr;  // a view's sink holds a GTK widget: let go on the main thread
    GstBus* bus = nullptr;
    std::shared_ptr<MemorySource> memory;  // what playbin's source-setup handler points at
    bool played = false;                   // set PLAYING once

    Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    ~Pipeline();
};

GstMovie::Pipeline::~Pipeline() {
    // NULL first: no streaming thread is inside the sync handler once it is removed.
    if (playbin) gst_element_set_state(playbin, GST_STATE_NULL);
    if (audioSink) gst_element_set_state(audioSink, GST_STATE_NULL);
    if (bus) {
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_bus_set_flushing(bus, TRUE);
        gst_object_unref(bus);
    }
    if (playbin) gst_object_unref(playbin);
    if (audioSink) gst_object_unref(audioSink);
    if (GstElement* sink = videoSink) {
        if (!ui::performOnMainThread([sink] { gst_object_unref(sink); }, false)) {
            gst_object_unref(sink);
        }
    }
}

std::shared_ptr<GstMovie> GstMovie::open(std::string uri, std::unique_ptr<MemorySource> memory,
                                         std::shared_ptr<MovieVideoOutput> video, Wait wait) {
    // Its loop delivers the notifications; without one the movie plays but posts nothing.
    ui::startMainThread();
    auto movie =
        std::make_shared<GstMovie>(std::move(uri), std::move(memory), std::move(video), wait);
    // A movie let go of before its turn on the worker is never built.
    std::weak_ptr<GstMovie> weak = movie;
    postToWorker([weak] {
        if (auto self = weak.lock()) self->build();
    });
    return movie;
}

GstMovie::GstMovie(std::string uri, std::shared_ptr<MemorySource> memory,
                   std::shared_ptr<MovieVideoOutput> video, Wait wait)
    : uri_(std::move(uri)), memory_(std::move(memory)), video_(std::move(video)), wait_(wait) {}

GstMovie::~GstMovie() {
    std::shared_ptr<Pipeline> pipeline;
    {
        std::lock_guard lock(control_);
        pipeline = std::move(pipeline_);
    }
    {
        std::lock_guard lock(elementLock_);
        if (playbin_) gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
    // Torn down behind the jobs already queued, whichever thread lets the movie go.
    if (pipeline) postToWorker([pipeline] {});
}

std::optional<MovieError> GstMovie::assemble(Pipeline& pipeline) {
    std::optional<MovieError> error;
    if (!ensureGStreamer(&error)) return error;
    if ((error = unsupportedSource(uri_))) return error;
    if (!(pipeline.playbin = makeElement("playbin", nullptr, &error))) return error;
    readFfmpegEncoderTags(pipeline.playbin);
    if (!(pipeline.audioSink = makeElement("pulsesink", "audio-out", &error))) return error;
    if ((error = connectAudio(pipeline.audioSink))) return error;
    keepSoundServerLoop();
    pipeline.videoSink = video_ ? video_->makeVideoSink() : nullptr;
    if (pipeline.videoSink) {
        if (g_object_is_floating(pipeline.videoSink)) gst_object_ref_sink(pipeline.videoSink);
    } else {
        if (!(pipeline.videoSink = makeElement("fakesink", "video-out", &error))) return error;
        g_object_set(pipeline.videoSink, "sync", TRUE, nullptr);
    }
    guint flags = 0;
    g_object_get(pipeline.playbin, "flags", &flags, nullptr);
    g_object_set(pipeline.playbin, "uri", uri_.c_str(), "audio-sink", pipeline.audioSink,
                 "video-sink", pipeline.videoSink, "flags", flags & ~kPlayFlagText, "volume",
                 std::clamp(static_cast<double>(volume_.load()), 0.0, 10.0), nullptr);
    if (memory_) {
        pipeline.memory = memory_;
        memory_->attach(pipeline.playbin);
    }
    pipeline.bus = gst_element_get_bus(pipeline.playbin);
    return std::nullopt;
}

void GstMovie::build() {
    if (phase_ == Phase::Failed) return;
    auto pipeline = std::make_unique<Pipeline>();
    if (auto error = assemble(*pipeline)) {
        pipeline.reset();
        failed(*error);
        return;
    }
    std::lock_guard lock(control_);
    GstElement* playbin = pipeline->playbin;
    unsigned generation = ++generation_;
    busGeneration_ = generation;
    erred_ = false;
    ended_ = false;
    prerollNudged_ = false;
    buffering_ = false;
    pipelineState_ = GST_STATE_NULL;
    gst_bus_set_sync_handler(pipeline->bus, &GstMovie::onBusMessage,
                             new BusTarget{weak_from_this(), generation},
                             [](gpointer target) { delete static_cast<BusTarget*>(target); });
    {
        std::lock_guard elements(elementLock_);
        if (playbin_) gst_object_unref(playbin_);
        playbin_ = GST_ELEMENT(gst_object_ref(playbin));
    }
    pipeline_ = std::move(pipeline);
    phase_ = Phase::Prerolling;
    requested_ = GST_STATE_PAUSED;
    GstStateChangeReturn result = gst_element_set_state(playbin, GST_STATE_PAUSED);
    std::weak_ptr<GstMovie> weak = weak_from_this();
    auto stillPrerolling = [weak, generation](const char* text) {
        auto movie = weak.lock();
        if (!movie || movie->phase_ != Phase::Prerolling) return;
        if (movie->busGeneration_ != generation) return;
        movie->failed(MovieError{text, ""});
    };
    switch (result) {
        case GST_STATE_CHANGE_FAILURE:
            // GStreamer's own error, posted meanwhile, comes first when there is one.
            postToWorker([stillPrerolling] { stillPrerolling("The media could not be opened"); });
            break;
        case GST_STATE_CHANGE_NO_PREROLL:
        case GST_STATE_CHANGE_SUCCESS:  // no preroll message follows either
            live_ = result == GST_STATE_CHANGE_NO_PREROLL;
            postToWorker([weak] {
                if (auto movie = weak.lock(); movie && movie->phase_ == Phase::Prerolling) {
                    movie->prerolled();
                }
            });
            break;
        default:
            if (wait_ == Wait::Preroll)
                watchPreroll(generation, busMessages_, sourceBytes(), {}, {});
            break;
    }
}

void GstMovie::watchPreroll(unsigned generation, unsigned messages, long long bytes,
                            std::chrono::seconds still, std::chrono::seconds waited) {
    std::weak_ptr<GstMovie> weak = weak_from_this();
    postToWorkerAfter(kPrerollCheck, [weak, generation, messages, bytes, still, waited] {
        auto movie = weak.lock();
        if (!movie || movie->phase_ != Phase::Prerolling) return;
        if (movie->busGeneration_ != generation) return;
        unsigned nowMessages = movie->busMessages_;
        long long nowBytes = movie->sourceBytes();
        bool moved = nowMessages != messages || nowBytes != bytes;
        std::chrono::seconds nowStill = moved ? std::chrono::seconds{} : still + kPrerollCheck;
        std::chrono::seconds nowWaited = waited + kPrerollCheck;
        if (nowStill >= kPrerollNudge && !movie->prerollNudged_) {
            movie->prerollNudged_ = true;
            movie->restartStream();
        }
        if (nowStill < kPrerollTimeout && nowWaited < kPrerollLimit) {
            movie->watchPreroll(generation, nowMessages, nowBytes, nowStill, nowWaited);
            return;
        }
        GstPtr<GstElement> playbin(movie->playbin());
        std::string late = playbin ? unprerolledElements(playbin.get()) : std::string();
        movie->failed(MovieError{"The media did not load in time",
                                 late.empty() ? late : "still waiting: " + late});
    });
}

// A flushing seek to the start while prerolling, given to the streams where the decoders
// put them out (the sinks may not be linked to anything yet, so a seek through the
// pipeline would reach no parser): the preroll begins again, whatever data and end had
// gone before.
void GstMovie::restartStream() {
    GstPtr<GstElement> element(playbin());
    if (!element) return;
    GstIterator* children = gst_bin_iterate_recurse(GST_BIN(element.get()));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        if (factory && g_str_equal(GST_OBJECT_NAME(factory), "uridecodebin")) {
            GstIterator* pads = gst_element_iterate_src_pads(child);
            GValue pad = G_VALUE_INIT;
            while (gst_iterator_next(pads, &pad) == GST_ITERATOR_OK) {
                gst_pad_send_event(
                    GST_PAD(g_value_get_object(&pad)),
                    gst_event_new_seek(1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
                                       0, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE));
                g_value_reset(&pad);
            }
            g_value_unset(&pad);
            gst_iterator_free(pads);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
}

// How far the pipeline's source has read, -1 where it does not say.
long long GstMovie::sourceBytes() const {
    GstPtr<GstElement> element(playbin());
    if (!element) return -1;
    GstElement* source = nullptr;
    g_object_get(element.get(), "source", &source, nullptr);
    if (!source) return -1;
    gint64 bytes = -1;
    if (!gst_element_query_position(source, GST_FORMAT_BYTES, &bytes)) bytes = -1;
    gst_object_unref(source);
    return bytes;
}

void GstMovie::prerolled() {
    phase_ = Phase::Ready;
    refreshTimes();
    bool first = !everReady_.exchange(true);
    if (first)
        loadState_ = wait_ == Wait::Preroll ? QTMovieLoadStateComplete : QTMovieLoadStatePlayable;
    apply();
    if (first) post(QTMovieLoadStateDidChangeNotification);
}

void GstMovie::requestApply() {
    if (!ui::isMainThread()) {
        apply();
        return;
    }
    std::weak_ptr<GstMovie> weak = weak_from_this();
    postToWorker([weak] {
        if (auto movie = weak.lock()) movie->apply();
    });
}

void GstMovie::apply() {
    std::lock_guard lock(control_);
    applyLocked();
}

// Brings the pipeline to what was asked last: a seek not issued yet, then playing or paused.
void GstMovie::applyLocked() {
    if (!pipeline_ || phase_ != Phase::Ready) return;
    GstElement* playbin = pipeline_->playbin;
    bool play = wantPlaying_ && !ended_ && !buffering_;
    if (play && !pipeline_->played) {
        // Before a seek: the sink's streaming thread must still wait in preroll.
        pipeline_->played = true;
        if (!seekIssued_) stopIdleSoundClock(pipeline_->audioSink);
    }
    if (seekWanted_.exchange(false)) {
        gint64 target = seekTarget_;
        auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        seekIssued_ = true;
        if (target < 0 || !gst_element_seek_simple(playbin, GST_FORMAT_TIME, flags, target)) {
            seekIssued_ = false;
            seekTarget_ = -1;
        }
    }
    GstState target = play ? GST_STATE_PLAYING : GST_STATE_PAUSED;
    if (target == requested_) return;
    requested_ = target;
    gst_element_set_state(playbin, target);
    if (play) watchPosition();
}

// While it plays, the position is kept current: a pipeline that goes away (its sound
// server with it) can no longer say where it was.
void GstMovie::watchPosition() {
    if (watchingPosition_.exchange(true)) return;
    std::weak_ptr<GstMovie> weak = weak_from_this();
    postToWorkerAfter(kPositionInterval, [weak] {
        auto movie = weak.lock();
        if (!movie) return;
        movie->watchingPosition_ = false;
        if (!movie->wantPlaying_ || movie->phase_ != Phase::Ready) return;
        movie->refreshTimes();
        movie->watchPosition();
    });
}

void GstMovie::failed(MovieError error) {
    Phase phase = phase_;
    if (phase == Phase::Failed || phase == Phase::Lost) return;
    if (phase == Phase::Ready) refreshTimes();
    tearDown();
    if (!everReady_) {
        {
            std::lock_guard lock(errorLock_);
            loadError_ = std::move(error);
        }
        phase_ = Phase::Failed;
        loadState_ = QTMovieLoadStateError;
        post(QTMovieLoadStateDidChangeNotification);
        return;
    }
    {
        std::lock_guard lock(errorLock_);
        playbackError_ = std::move(error);
    }
    phase_ = Phase::Lost;
    bool wasPlaying = wantPlaying_.exchange(false);
    post(MoviePlaybackDidFailNotification);
    if (wasPlaying) post(QTMovieDidEndNotification);
}

void GstMovie::tearDown() {
    std::unique_ptr<Pipeline> pipeline;
    {
        std::lock_guard lock(control_);
        pipeline = std::move(pipeline_);
        requested_ = GST_STATE_NULL;
        busGeneration_ = ++generation_;
    }
    {
        std::lock_guard lock(elementLock_);
        if (playbin_) gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
    pipeline.reset();
    pipelineState_ = GST_STATE_NULL;
    seekIssued_ = false;
}

// Every message is dropped here (a handler that drops one unrefs it): nothing is queued on
// the bus, and no GLib source watches it.
GstBusSyncReply GstMovie::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* target = static_cast<BusTarget*>(data);
    auto movie = target->movie.lock();
    if (!movie || movie->busGeneration_ != target->generation) {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    ++movie->busMessages_;
    movie->noteAtOnce(message);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_BUFFERING:
        case GST_MESSAGE_DURATION_CHANGED: {
            std::weak_ptr<GstMovie> weak = movie;
            unsigned generation = target->generation;
            gst_message_ref(message);
            postToWorker([weak, generation, message] {
                if (auto self = weak.lock()) self->handle(message, generation);
                gst_message_unref(message);
            });
            break;
        }
        default:
            break;
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// On the posting thread (often a streaming thread): atomics only, so queries see an end,
// an error or a state reached at once.
void GstMovie::noteAtOnce(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            ended_ = true;
            wantPlaying_ = false;
            break;
        case GST_MESSAGE_ERROR:
            erred_ = true;
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (fromPipeline(message)) {
                GstState state = GST_STATE_NULL;
                gst_message_parse_state_changed(message, nullptr, &state, nullptr);
                pipelineState_ = state;
            }
            break;
        case GST_MESSAGE_BUFFERING:
            if (!live_) {
                gint percent = 100;
                gst_message_parse_buffering(message, &percent);
                buffering_ = percent < 100;
            }
            break;
        default:
            break;
    }
}

void GstMovie::handle(GstMessage* message, unsigned generation) {
    if (busGeneration_ != generation) return;
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            apply();
            post(QTMovieDidEndNotification);
            break;
        case GST_MESSAGE_ERROR:
            failed(errorFromMessage(message));
            break;
        case GST_MESSAGE_ASYNC_DONE:
            if (phase_ == Phase::Prerolling) {
                prerolled();
            } else if (seekIssued_.exchange(false)) {
                refreshTimes();
                if (!seekWanted_) seekTarget_ = -1;
            }
            break;
        case GST_MESSAGE_BUFFERING:
            apply();
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            refreshTimes();
            break;
        default:
            break;
    }
}

void GstMovie::post(const char* name) {
    std::weak_ptr<GstMovie> weak = weak_from_this();
    ui::performOnMainThread(
        [weak, name] {
            // Only a live movie is named as sender: its address cannot be a newer movie's.
            auto movie = weak.lock();
            if (!movie) return;
            ui::Notification notification;
            notification.name = name;
            notification.sender = static_cast<const Movie*>(movie.get());
            ui::NotificationCenter::defaultCenter().post(notification);
        },
        false);
}

GstElement* GstMovie::playbin() const {
    std::lock_guard lock(elementLock_);
    return playbin_ ? GST_ELEMENT(gst_object_ref(playbin_)) : nullptr;
}

void GstMovie::refreshTimes() const {
    refreshQueued_ = false;
    GstPtr<GstElement> element(playbin());
    if (!element || phase_ != Phase::Ready) return;
    gint64 nanoseconds = 0;
    if (gst_element_query_duration(element.get(), GST_FORMAT_TIME, &nanoseconds) &&
        nanoseconds >= 0) {
        duration_ = nanoseconds;
    }
    if (gst_element_query_position(element.get(), GST_FORMAT_TIME, &nanoseconds) &&
        nanoseconds >= 0) {
        position_ = nanoseconds;
    }
}

void GstMovie::play() {
    Phase phase = phase_;
    if (phase == Phase::Failed) return;
    if (ended_.exchange(false)) {
        seekTarget_ = 0;
        seekWanted_ = true;
    }
    wantPlaying_ = true;
    if (phase == Phase::Lost) {
        // Built anew where it stopped: the sound server may be back.
        seekTarget_ = position_.load();
        seekWanted_ = true;
        phase_ = Phase::Building;
        std::weak_ptr<GstMovie> weak = weak_from_this();
        postToWorker([weak] {
            if (auto movie = weak.lock()) movie->build();
        });
        return;
    }
    requestApply();
}

void GstMovie::stop() {
    wantPlaying_ = false;
    if (phase_ == Phase::Failed) return;
    requestApply();
}

void GstMovie::autoplay() {
    // A movie still loading plays once it has prerolled.
    play();
}

float GstMovie::rate() const {
    bool playing = wantPlaying_ && phase_ == Phase::Ready && pipelineState_ == GST_STATE_PLAYING &&
                   !ended_ && !buffering_ && !erred_;
    return playing ? 1.0f : 0.0f;
}

float GstMovie::volume() const {
    return volume_;
}

void GstMovie::setVolume(float volume) {
    volume_ = volume;
    double gain = std::clamp(static_cast<double>(volume), 0.0, 10.0);
    auto set = [gain](GstElement* element) {
        if (element) g_object_set(element, "volume", gain, nullptr);
    };
    if (!ui::isMainThread()) {
        GstPtr<GstElement> element(playbin());
        set(element.get());
        return;
    }
    // playbin's volume takes its sink's lock, which a streaming thread may hold while
    // it waits for the main thread (a video sink's widget).
    std::weak_ptr<GstMovie> weak = weak_from_this();
    postToWorker([weak, set] {
        if (auto movie = weak.lock()) {
            GstPtr<GstElement> element(movie->playbin());
            set(element.get());
        }
    });
}

QTTime GstMovie::duration() const {
    if (!ui::isMainThread()) refreshTimes();
    gint64 nanoseconds = duration_;
    if (nanoseconds < 0) return QTIndefiniteTime();
    return QTMakeTime(nanoseconds, GST_SECOND);
}

QTTime GstMovie::currentTime() const {
    gint64 target = seekTarget_;
    if (target >= 0) return QTMakeTime(target, GST_SECOND);
    // Played to its end, it is at its end: the sink's clock stops a few samples short of it.
    if (gint64 end = duration_; ended_ && end >= 0) return QTMakeTime(end, GST_SECOND);
    if (!ui::isMainThread()) {
        refreshTimes();
    } else if (!refreshQueued_.exchange(true)) {
        // What was last known now; the worker brings it up to date for the next call.
        std::weak_ptr<const GstMovie> weak = weak_from_this();
        postToWorker([weak] {
            if (auto movie = weak.lock()) movie->refreshTimes();
        });
    }
    return QTMakeTime(position_, GST_SECOND);
}

void GstMovie::setCurrentTime(QTTime time) {
    double seconds = 0;
    if (!QTGetTimeInterval(time, &seconds) || phase_ == Phase::Failed) return;
    auto nanoseconds = static_cast<gint64>(std::max(0.0, seconds) * GST_SECOND);
    if (phase_ == Phase::Lost) {
        position_ = nanoseconds;  // where the next build starts
        return;
    }
    ended_ = false;
    seekTarget_ = nanoseconds;
    seekWanted_ = true;
    requestApply();  // before the preroll is done: issued once it is
}

long GstMovie::loadState() const {
    return loadState_;
}

std::optional<MovieError> GstMovie::loadError() const {
    std::lock_guard lock(errorLock_);
    return loadError_;
}

std::optional<MovieError> GstMovie::playbackError() const {
    std::lock_guard lock(errorLock_);
    return playbackError_;
}

}  // namespace platform::movie
