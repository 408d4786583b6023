/*
 * Starts and pauses a sound sink's ring buffer once by committing a single silent frame to it. The
 * guards come first: the ring must exist, be acquired, hold raw samples and be stopped.
 */
#include "movie/SoundClock.h"

#include <gst/audio/audio.h>

#include <vector>

#include "movie/GstSupport.h"

namespace platform::movie {

namespace {

GstPtr<GstAudioRingBuffer> ringOf(GstElement* sink) {
    if (!sink || !GST_IS_AUDIO_BASE_SINK(sink)) return nullptr;
    GstAudioBaseSink* base = GST_AUDIO_BASE_SINK(sink);
    // The sink may drop its ring buffer at any time, so our reference is taken under its lock.
    GST_OBJECT_LOCK(sink);
    GstAudioRingBuffer* ring =
        base->ringbuffer ? GST_AUDIO_RING_BUFFER(gst_object_ref(base->ringbuffer)) : nullptr;
    GST_OBJECT_UNLOCK(sink);
    return GstPtr<GstAudioRingBuffer>(ring);
}

}  // namespace

void stopIdleSoundClock(GstElement* audioSink) {
    GstPtr<GstAudioRingBuffer> ring = ringOf(audioSink);
    if (!ring || !gst_audio_ring_buffer_is_acquired(ring.get())) return;
    const GstAudioRingBufferSpec& spec = ring->spec;
    gint frame = GST_AUDIO_INFO_BPF(&spec.info);
    // The frame size divides below: 20 segments of 3,528 bytes at 4 bytes a frame give position
    // 17,640.
    if (spec.type != GST_AUDIO_RING_BUFFER_FORMAT_TYPE_RAW || frame <= 0) return;
    if (g_atomic_int_get(&ring->state) != GST_AUDIO_RING_BUFFER_STATE_STOPPED) return;
    // A buffer ahead of a stream that has read nothing: the sink uncorks for it.
    guint64 at = static_cast<guint64>(spec.segsize) * spec.segtotal / frame;
    std::vector<guint8> silence(frame, 0);
    gint accumulated = 0;
    // A commit starts the ring only while this is allowed; it is withdrawn again after the pause.
    gst_audio_ring_buffer_may_start(ring.get(), TRUE);
    gst_audio_ring_buffer_commit(ring.get(), &at, silence.data(), 1, 1, &accumulated);
    gst_audio_ring_buffer_pause(ring.get());  // corks, and waits for the server
    gst_audio_ring_buffer_may_start(ring.get(), FALSE);
}

}  // namespace platform::movie
