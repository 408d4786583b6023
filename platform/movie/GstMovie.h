#pragma once
// The movie on a GStreamer playbin. Queries and commands run on the caller's thread and
// read atomics the bus keeps current. The bus is watched on the main thread (the GTK
// loop iterates GLib's default context), which handles its messages and posts the
// notifications.
#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "movie/GstSupport.h"
#include "movie/MemorySource.h"
#include "movie/Movie.h"
#include "movie/MovieVideoOutput.h"

namespace platform::movie {

class GstMovie final : public Movie, public std::enable_shared_from_this<GstMovie> {
public:
    enum class Wait { Preroll, Async };

    // `uri` is what playbin plays; `memory` feeds it when it is appsrc://.
    static std::shared_ptr<GstMovie> open(const std::string& uri,
                                          std::unique_ptr<MemorySource> memory,
                                          MovieVideoOutput* video, Wait wait,
                                          std::optional<MovieError>* error);

    GstMovie(GstElement* playbin, GstElement* audioSink, std::unique_ptr<MemorySource> memory);
    ~GstMovie() override;

    void play() override;
    void stop() override;
    void autoplay() override;
    float rate() const override;
    float volume() const override;
    void setVolume(float volume) override;
    QTTime duration() const override;
    QTTime currentTime() const override;
    void setCurrentTime(QTTime time) override;
    long loadState() const override;
    std::optional<MovieError> loadError() const override;

private:
    std::optional<MovieError> start(Wait wait);
    void watchBus();
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static gboolean onMainThreadMessage(GstBus* bus, GstMessage* message, gpointer weakSelf);
    void handle(GstMessage* message);
    void fail(MovieError error);
    void seekTo(gint64 nanoseconds);
    void post(const char* name);

    GstElement* playbin_;
    GstElement* audioSink_;
    GstPtr<GstBus> bus_;
    std::unique_ptr<MemorySource> memory_;

    std::atomic<long> loadState_{QTMovieLoadStateLoading};
    std::atomic<bool> playing_{false};
    std::atomic<bool> ended_{false};
    std::atomic<float> volume_{1.0f};
    std::atomic<bool> seekPending_{false};
    std::atomic<gint64> seekTarget_{0};

    mutable std::mutex mutex_;  // error_, deferredSeek_
    std::optional<MovieError> error_;
    std::optional<gint64> deferredSeek_;

    bool announcedPlayable_ = false;  // main thread only
};

}  // namespace platform::movie
