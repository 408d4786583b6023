#pragma once
// The movie on a GStreamer playbin. The pipeline is built, prerolled, commanded and torn
// down on the movie worker (MovieWorker.h) or on a caller's thread that is not the main
// thread; queries read atomics the bus keeps current. The bus's messages are seen on the
// posting (streaming) thread, which only updates those atomics and hands the message to
// the worker; notifications go to the main thread.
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
    // Preroll: fails when not prerolled in time (files, memory). Async: loads as long as
    // its source takes (URLs).
    enum class Wait { Preroll, Async };

    // `uri` is what playbin plays; `memory` feeds it when it is appsrc://. Loading starts
    // on the worker at once.
    static std::shared_ptr<GstMovie> open(std::string uri, std::unique_ptr<MemorySource> memory,
                                          std::shared_ptr<MovieVideoOutput> video, Wait wait);

    GstMovie(std::string uri, std::shared_ptr<MemorySource> memory,
             std::shared_ptr<MovieVideoOutput> video, Wait wait);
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
    std::optional<MovieError> playbackError() const override;

    struct Pipeline;

private:
    enum class Phase { Building, Prerolling, Ready, Lost, Failed };

    void build();  // worker
    std::optional<MovieError> assemble(Pipeline& pipeline);
    void prerolled();
    void watchPreroll(unsigned generation, unsigned messages, long long bytes,
                      std::chrono::seconds still, std::chrono::seconds waited);  // worker
    long long sourceBytes() const;                                               // worker
    void restartStream();                                                        // worker
    void apply();  // not on the main thread
    void applyLocked();
    void requestApply();
    void failed(MovieError error);  // worker
    void tearDown();                // worker, under control_
    void refreshTimes() const;      // not on the main thread
    void watchPosition();
    GstElement* playbin() const;  // a reference of the caller's own, or null
    void post(const char* name);

    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
    void noteAtOnce(GstMessage* message);
    void handle(GstMessage* message, unsigned generation);  // worker

    const std::string uri_;
    const std::shared_ptr<MemorySource> memory_;  // feeds every pipeline this movie builds
    const std::shared_ptr<MovieVideoOutput> video_;
    const Wait wait_;

    std::mutex control_;  // pipeline_, requested_, generation_: state changes in order
    std::unique_ptr<Pipeline> pipeline_;
    GstState requested_ = GST_STATE_NULL;
    unsigned generation_ = 0;

    std::atomic<Phase> phase_{Phase::Building};
    std::atomic<bool> everReady_{false};
    std::atomic<long> loadState_{QTMovieLoadStateLoading};
    std::atomic<bool> wantPlaying_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> buffering_{false};
    std::atomic<bool> live_{false};
    std::atomic<bool> erred_{false};  // an error is on its way to the worker
    std::atomic<unsigned> busGeneration_{0};
    bool prerollNudged_ = false;  // worker: this pipeline's stalled preroll was restarted
    std::atomic<unsigned> busMessages_{
        0};  // posted by the pipeline so far: a preroll's signs of life
    std::atomic<GstState> pipelineState_{GST_STATE_NULL};
    std::atomic<float> volume_{1.0f};
    // A seek asked for and not yet finished (-1 none): what the position answers meanwhile.
    std::atomic<gint64> seekTarget_{-1};
    std::atomic<bool> seekWanted_{false};  // not issued yet
    std::atomic<bool> seekIssued_{false};  // issued, its preroll not done
    mutable std::atomic<gint64> position_{0};
    mutable std::atomic<gint64> duration_{-1};
    mutable std::atomic<bool> refreshQueued_{false};
    std::atomic<bool> watchingPosition_{false};

    mutable std::mutex elementLock_;  // playbin_
    GstElement* playbin_ = nullptr;   // the current pipeline's, for queries

    mutable std::mutex errorLock_;
    std::optional<MovieError> loadError_;
    std::optional<MovieError> playbackError_;
};

}  // namespace platform::movie
