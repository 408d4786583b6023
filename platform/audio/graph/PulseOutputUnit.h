#pragma once
// The default output on a PulseAudio server (or PipeWire's pulse server): a playback
// stream at the graph's sample rate, written from the stream's write callback on the
// threaded main loop, which is the graph's audio thread.
#include <atomic>

#include "audio/graph/OutputUnit.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace platform::audio {

class PulseOutputUnit : public OutputUnit {
public:
    explicit PulseOutputUnit(const ComponentDescription& description);
    ~PulseOutputUnit() override;

    OSStatus Initialize() override;
    void Uninitialize() override;
    OSStatus CheckFormat(AudioUnitScope scope,
                         const AudioStreamBasicDescription& format) const override;
    OSStatus Render(const AudioTimeStamp&, UInt32, AudioBufferList&, bool*) override {
        return kAudioUnitErr_CannotDoInCurrentContext;  // the end of the graph
    }

    OSStatus Start() override;
    void Stop() override;
    void Lock() override;
    void Unlock() override;
    void Resume() override;
    UInt64 CurrentRun() const override { return run_.load(std::memory_order_acquire); }
    bool FramesPlayed(UInt64 run, double* frames) override;

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWrite(pa_stream* stream, size_t bytes, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    OSStatus WaitForContext();
    OSStatus WaitForStream();
    void Write(size_t bytes);
    void RenderInto(void* data, UInt32 frames, bool* ended);
    void CloseStream();
    void CloseContext();
    void NoteHeard();
    void Lost();

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    UInt32 frameBytes_ = 8;
    double rate_ = 44100;
    // Under the main loop's lock.
    UInt64 written_ = 0;  // frames of this run
    bool ended_ = false;  // the graph has nothing more; the stream is draining
    bool drained_ = false;
    bool streamReady_ = false;  // this run's stream got going
    bool lost_ = false;         // the server went away during this run
    double heard_ = 0;          // frames of this run heard, as last seen
    std::atomic<UInt64> run_{0};
};

}  // namespace platform::audio
