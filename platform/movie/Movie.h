#pragma once
// The movie object: one file, URL or in-memory media item played through GStreamer.
// Audio goes to PulseAudio, video to a fake sink unless the creator gave a video output
// (MovieVideoOutput.h). Movies are shared: whoever holds a shared_ptr keeps it alive;
// the last holder stops the pipeline and frees it, on whatever thread that is.
//
// Threads: every operation may be called on any thread and none waits for GStreamer on
// the main thread: opening, prerolling, state changes and the teardown run on the movie
// worker (MovieWorker.h); called elsewhere, commands run on the caller's thread. Queries on
// the main thread answer what was last known. Notifications are posted on the main thread
// (platform/ui) at the default notification centre, with the movie (its address as
// `const void*`) as sender, while the movie is alive.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Types.h"
#include "foundation/URL.h"
#include "movie/MovieTime.h"

namespace platform::movie {

class MovieVideoOutput;

// Notification names.
inline constexpr const char* QTMovieDidEndNotification = "QTMovieDidEndNotification";
inline constexpr const char* QTMovieLoadStateDidChangeNotification =
    "QTMovieLoadStateDidChangeNotification";
// A movie that had loaded lost its pipeline (the sound server went away, a stream error):
// playbackError() says why. Posted before the end notification that follows when it was
// playing. The movie keeps its position and duration; the next play builds it anew there.
inline constexpr const char* MoviePlaybackDidFailNotification = "MoviePlaybackDidFailNotification";

// Load states: below 10000 still loading, 10000 and above playable, negative failed.
inline constexpr long QTMovieLoadStateError = -1;
inline constexpr long QTMovieLoadStateLoading = 1000;
inline constexpr long QTMovieLoadStateLoaded = 2000;
inline constexpr long QTMovieLoadStatePlayable = 10000;
inline constexpr long QTMovieLoadStatePlaythroughOK = 20000;
inline constexpr long QTMovieLoadStateComplete = 100000;

// Why a movie could not be made or stopped loading: GStreamer's message and its debug
// string, as one text; description() is what "%@" prints.
struct MovieError {
    std::string message;
    std::string debug;
    std::string description() const;
};

class Movie {
public:
    // Each constructor returns a movie still loading (QTMovieLoadStateLoading) at once; the
    // load state notification tells when it is playable or has failed (with GStreamer's
    // own text, as soon as GStreamer reports it). Only inputs that cannot name any media
    // fail here, with none and *error.

    // A file path; one that has not prerolled within 20 s fails.
    static std::shared_ptr<Movie> movieWithFile(const String& path,
                                                std::optional<MovieError>* error,
                                                std::shared_ptr<MovieVideoOutput> video = {});

    // file:, http:, https: URLs, loading as long as their source takes. A missing URL or
    // another scheme fail at once.
    static std::shared_ptr<Movie> movieWithURL(const std::optional<URL>& url,
                                               std::optional<MovieError>* error,
                                               std::shared_ptr<MovieVideoOutput> video = {});

    // A whole media file in memory (read in place, no temporary file) under a name whose
    // extension tells the format ("audio.mp3", "unknown" when none is known); like a file.
    static std::shared_ptr<Movie> movieWithData(std::shared_ptr<const Data> bytes,
                                                const String& name,
                                                std::optional<MovieError>* error,
                                                std::shared_ptr<MovieVideoOutput> video = {});

    virtual ~Movie() = default;

    virtual void play() = 0;
    // Pauses; the movie keeps its position.
    virtual void stop() = 0;
    // Starts by itself as soon as enough has loaded (at once when it already has).
    virtual void autoplay() = 0;
    // 1.0 while the pipeline plays; 0.0 when stopped, at its end, still prerolling or
    // seeking, buffering a stalled stream, or failed.
    virtual float rate() const = 0;

    // Linear gain, 1.0 full; values above 1.0 amplify; what was set reads back.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;

    // Indefinite while unknown or for a live stream.
    virtual QTTime duration() const = 0;
    virtual QTTime currentTime() const = 0;
    // Accurate seek; before the movie is playable it happens once it is.
    virtual void setCurrentTime(QTTime time) = 0;

    virtual long loadState() const = 0;
    // Why the load state went negative.
    virtual std::optional<MovieError> loadError() const = 0;
    // Why the last MoviePlaybackDidFailNotification was posted.
    virtual std::optional<MovieError> playbackError() const = 0;

protected:
    Movie() = default;
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;
};

}  // namespace platform::movie
