#pragma once
// For the movie view (inside platform/ only): where a movie's video goes. The view hands
// one to the Movie constructors; without one video goes to a fake sink.
struct _GstElement;

namespace platform::movie {

class MovieVideoOutput {
public:
    virtual ~MovieVideoOutput() = default;
    // A new video sink for one pipeline (a reference the movie takes over and lets go of on
    // the main thread), made on the movie worker before the pipeline leaves the NULL state;
    // it may wait for the main thread. Null: the fake sink.
    virtual _GstElement* makeVideoSink() = 0;
};

}  // namespace platform::movie
