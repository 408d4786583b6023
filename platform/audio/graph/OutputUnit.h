#pragma once
// What the graph needs of its output: starting and stopping the pull, the render lock,
// and the clock of what has been heard.
#include "audio/graph/Unit.h"

namespace platform::audio {

class OutputUnit : public Unit {
public:
    using Unit::Unit;
    virtual OSStatus Start() = 0;
    virtual void Stop() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void Resume() = 0;

    // Each start begins a new run; its render time stamps count frames from 0.
    virtual UInt64 CurrentRun() const = 0;
    // Frames of `run` the listener has heard; false once that run is over.
    virtual bool FramesPlayed(UInt64 run, double* frames) = 0;
};

}  // namespace platform::audio
