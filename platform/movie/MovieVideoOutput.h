#pragma once
// For the movie view (inside platform/ only): where a movie's video goes. The view hands
// one to the Movie constructors; without one video goes to a fake sink.
struct _GstElement;

namespace platform::movie {

class MovieVideoOutput {
public:
    virtual ~MovieVideoOutput() = default;
    // A new video sink for one movie (a reference the movie takes over), made on the
    // thread that creates the movie, before its pipeline leaves the NULL state. Null:
    // the fake sink.
    virtual _GstElement* makeVideoSink() = 0;
};

}  // namespace platform::movie
