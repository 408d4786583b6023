/*
 * Plays the graph through a PulseAudio server. Initialize starts a threaded main loop and connects
 * a context; Start opens a stream on it, whose write callback has the connected unit render
 * straight into the server's buffer. Callbacks run on the loop's thread with its lock held, and
 * other threads take that lock through Lock before touching the stream or the counters of the run.
 * When the source ends, the stream is drained until Resume sets it writing again. Stop closes just
 * the stream, so the context serves the next Start.
 */
#include "audio/graph/PulseOutputUnit.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

#include "audio/graph/Graph.h"
#include "log/SystemLog.h"

namespace platform::audio {

namespace {

// What the stream asks of the server: 150 ms of audio queued, refilled every 20 ms.
// Start, pause and seek do not wait for it (a new stream starts as soon as it is
// filled from the ring); the margin rides out a busy or CPU-throttled machine, where
// 30 ms underflowed audibly.
constexpr pa_usec_t kTargetLatency = 150000;
constexpr pa_usec_t kRefillPeriod = 20000;

}  // namespace

PulseOutputUnit::PulseOutputUnit(const ComponentDescription& description)
    : OutputUnit(description, 1, 0) {
    *FormatSlot(kAudioUnitScope_Input, 0) = FloatFormat(44100, 2, true);
}

PulseOutputUnit::~PulseOutputUnit() {
    Uninitialize();
}

// Render data goes to the stream as one block, so the input must be interleaved, and its rate must
// be one the library accepts.
OSStatus PulseOutputUnit::CheckFormat(AudioUnitScope scope,
                                      const AudioStreamBasicDescription& format) const {
    if (OSStatus status = Unit::CheckFormat(scope, format)) return status;
    if (!IsInterleaved(format) || format.mSampleRate > PA_RATE_MAX)
        return kAudioUnitErr_FormatNotSupported;
    return noErr;
}

// The signal wakes WaitForContext, which sleeps until the state changes; without it Initialize
// would hang.
void PulseOutputUnit::OnContextState(pa_context* context, void* self) {
    auto* unit = static_cast<PulseOutputUnit*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) unit->Lost();
    pa_threaded_mainloop_signal(unit->mainloop_, 0);
}

void PulseOutputUnit::OnStreamState(pa_stream* stream, void* self) {
    auto* unit = static_cast<PulseOutputUnit*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) unit->Lost();
    pa_threaded_mainloop_signal(unit->mainloop_, 0);
}

// The main loop, under its lock: a stream that was playing lost its server (killed,
// restarted). What was heard stays the position; the units end their regions.
void PulseOutputUnit::Lost() {
    // Acts once per run, and only after Start has succeeded. A failure while connecting is
    // reported by Start's own status instead.
    if (!stream_ || !streamReady_ || lost_) return;
    lost_ = true;
    NSLog("default output: the sound server went away: %s",
          pa_strerror(pa_context_errno(context_)));
    if (graph_) graph_->OutputLost(kAudioUnitErr_NoConnection);
}

// Under the lock: the server's clock of this run, kept for when the server is gone.
void PulseOutputUnit::NoteHeard() {
    pa_usec_t usec = 0;
    if (drained_)
        heard_ = double(written_);
    else if (!lost_ && pa_stream_get_time(stream_, &usec) == 0)
        heard_ = std::max(heard_, std::min(double(usec) * rate_ / 1e6, double(written_)));
}

void PulseOutputUnit::OnWrite(pa_stream*, size_t bytes, void* self) {
    static_cast<PulseOutputUnit*>(self)->Write(bytes);
}

void PulseOutputUnit::OnDrained(pa_stream* stream, int success, void* self) {
    auto* unit = static_cast<PulseOutputUnit*>(self);
    // A drain can complete after Resume has cleared ended_, or for a stream already replaced;
    // neither may mark the present run as drained.
    if (success && stream == unit->stream_ && unit->ended_) unit->drained_ = true;
}

OSStatus PulseOutputUnit::Initialize() {
    if (initialized_) return noErr;
    const AudioStreamBasicDescription& format = Format(kAudioUnitScope_Input, 0);
    // Both are fixed here for the callbacks, which turn bytes into frames and clock time into
    // frames with them.
    frameBytes_ = format.mBytesPerFrame;
    rate_ = format.mSampleRate;
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) return kAudioUnitErr_FailedInitialization;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), "Sonelle", props);
    pa_proplist_free(props);
    if (!context_) {
        CloseContext();
        return kAudioUnitErr_FailedInitialization;
    }
    // Set before connecting, so that no state change is missed. The loop's thread is not running
    // yet, which is why no lock is taken.
    pa_context_set_state_callback(context_, OnContextState, this);
    // A library never spawns a sound server of its own.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(mainloop_) < 0) {
        NSLog("default output: no sound server: %s", pa_strerror(pa_context_errno(context_)));
        CloseContext();
        return kAudioUnitErr_FailedInitialization;
    }
    // Connecting only begins the handshake; the unit counts as initialised once the server has
    // accepted it.
    if (OSStatus status = WaitForContext()) {
        CloseContext();
        return status;
    }
    return Unit::Initialize();
}

OSStatus PulseOutputUnit::WaitForContext() {
    pa_threaded_mainloop_lock(mainloop_);
    pa_context_state_t state;
    // The state is tested before each wait, so a change that came before the lock was taken is
    // still seen. The wait releases the lock while it sleeps, which lets the callbacks run.
    while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(state)) {
            NSLog("default output: no sound server: %s", pa_strerror(pa_context_errno(context_)));
            pa_threaded_mainloop_unlock(mainloop_);
            return kAudioUnitErr_FailedInitialization;
        }
        pa_threaded_mainloop_wait(mainloop_);
    }
    pa_threaded_mainloop_unlock(mainloop_);
    return noErr;
}

void PulseOutputUnit::Uninitialize() {
    if (!mainloop_) return;
    // The stream goes first, since it lives on the context that CloseContext drops.
    Stop();
    CloseContext();
    Unit::Uninitialize();
}

void PulseOutputUnit::CloseContext() {
    if (!mainloop_) return;
    if (context_) {
        pa_threaded_mainloop_lock(mainloop_);
        // Cleared first, so that the disconnect does not call back into this unit.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
        pa_threaded_mainloop_unlock(mainloop_);
    }
    // Must be called without the lock: it waits for the loop's thread, which needs the lock to
    // finish.
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
}

OSStatus PulseOutputUnit::Start() {
    if (!initialized_) return kAudioUnitErr_Uninitialized;
    // A second Start keeps the current stream and run.
    if (stream_) return noErr;
    const AudioStreamBasicDescription& format = Format(kAudioUnitScope_Input, 0);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format.mSampleRate),
                        static_cast<uint8_t>(format.mChannelsPerFrame)};
    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    // A value of -1 leaves the choice to the server. For stereo floats at 44100 Hz the target is
    // 6615 frames, or 52920 bytes, and the smallest refill is 882 frames, or 7056 bytes.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatency, &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRefillPeriod, &spec));
    attr.fragsize = static_cast<uint32_t>(-1);

    Lock();
    stream_ = pa_stream_new(context_, "Sonelle playback", &spec, &map);
    if (!stream_) {
        NSLog("default output: cannot make a stream: %s", pa_strerror(pa_context_errno(context_)));
        Unlock();
        return kAudioUnitErr_FailedInitialization;
    }
    // The counters start over before the callbacks are attached, so that the first write is
    // stamped with frame 0.
    written_ = 0;
    ended_ = false;
    drained_ = false;
    streamReady_ = false;
    lost_ = false;
    heard_ = 0;
    // A new number makes FramesPlayed refuse questions about earlier runs, whose frame counts
    // would not fit this stream.
    run_.fetch_add(1, std::memory_order_acq_rel);
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_write_callback(stream_, OnWrite, this);
    auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    OSStatus status = noErr;
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        status = kAudioUnitErr_FailedInitialization;
    else
        status = WaitForStream();
    if (status) {
        NSLog("default output: cannot start playing: %s", pa_strerror(pa_context_errno(context_)));
        CloseStream();
    } else {
        // From here on a failing stream counts as lost rather than as a failed start.
        streamReady_ = true;
    }
    Unlock();
    return status;
}

OSStatus PulseOutputUnit::WaitForStream() {
    pa_stream_state_t state;
    // Called with the lock held; the wait gives it up so that OnStreamState can run and signal.
    while ((state = pa_stream_get_state(stream_)) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(state)) return kAudioUnitErr_FailedInitialization;
        pa_threaded_mainloop_wait(mainloop_);
    }
    return noErr;
}

void PulseOutputUnit::Stop() {
    if (!mainloop_) return;
    Lock();
    CloseStream();
    Unlock();
}

// Under the lock. What is queued in the server is dropped with the stream.
void PulseOutputUnit::CloseStream() {
    if (!stream_) return;
    // Detached before disconnecting, so that closing on purpose is not taken for a lost server and
    // no write arrives for a stream being released.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseOutputUnit::Lock() {
    // The loop's thread already holds the lock inside its callbacks, so taking it there is
    // skipped. Unlock makes the same test, which keeps the pairs balanced.
    if (mainloop_ && !pa_threaded_mainloop_in_thread(mainloop_))
        pa_threaded_mainloop_lock(mainloop_);
}

void PulseOutputUnit::Unlock() {
    if (mainloop_ && !pa_threaded_mainloop_in_thread(mainloop_))
        pa_threaded_mainloop_unlock(mainloop_);
}

void PulseOutputUnit::Resume() {
    Lock();
    if (stream_ && ended_) {
        ended_ = false;
        drained_ = false;
        // Writes at once into whatever room there is, rather than waiting for the server's next
        // request. The value -1 is the library's error result.
        size_t writable = pa_stream_writable_size(stream_);
        if (writable != static_cast<size_t>(-1) && writable > 0) Write(writable);
    }
    Unlock();
}

bool PulseOutputUnit::FramesPlayed(UInt64 run, double* frames) {
    Lock();
    // A lost stream is still open here, so its last position can be read until Stop.
    bool current = stream_ && run == run_.load();
    if (current) {
        NoteHeard();
        *frames = heard_;
    }
    Unlock();
    return current;
}

// The audio thread, under the lock: render what the server asks for. At the end the
// stream is drained instead; a stream that is still written to never drains.
void PulseOutputUnit::Write(size_t bytes) {
    NoteHeard();
    while (!ended_ && bytes >= frameBytes_) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
        // The library may offer more or less room than asked for. Taking the smaller and rounding
        // down to whole frames keeps channels aligned: with 8-byte frames, 1003 bytes become 1000.
        size = std::min(size, bytes) / frameBytes_ * frameBytes_;
        if (size == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        bool ended = false;
        RenderInto(data, static_cast<UInt32>(size / frameBytes_), &ended);
        pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE);
        // Advanced only after rendering, since RenderInto stamps the block with the count of
        // frames before it.
        written_ += size / frameBytes_;
        bytes -= size;
        if (ended) {
            ended_ = true;
            if (pa_operation* drain = pa_stream_drain(stream_, OnDrained, this))
                pa_operation_unref(drain);
        }
    }
}

void PulseOutputUnit::RenderInto(void* data, UInt32 frames, bool* ended) {
    AudioBufferList list;
    list.mNumberBuffers = 1;
    list.mBuffers[0].mNumberChannels = Format(kAudioUnitScope_Input, 0).mChannelsPerFrame;
    list.mBuffers[0].mDataByteSize = frames * frameBytes_;
    list.mBuffers[0].mData = data;
    AudioTimeStamp time{};
    time.mSampleTime = double(written_);
    time.mFlags = kAudioTimeStampSampleTimeValid;
    Unit* source = Input(0);
    // A missing or failing source gives a block of silence and ends the run, so no stale buffer
    // contents are played.
    if (!source || source->Render(time, frames, list, ended) != noErr) {
        std::memset(data, 0, size_t(frames) * frameBytes_);
        *ended = true;
    }
}

}  // namespace platform::audio
