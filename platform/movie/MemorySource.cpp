#include "movie/MemorySource.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>

namespace platform::movie {

namespace {

// What the source reads at a time when it pushes by itself (a demuxer that pulls asks for
// its own sizes).
constexpr guint kChunk = 64 * 1024;

// Buffers wrap the bytes without copying; each keeps the bytes alive while GStreamer
// holds it, so a buffer may outlive the movie.
void releaseBytes(gpointer holder) {
    delete static_cast<std::shared_ptr<const Data>*>(holder);
}

}  // namespace

void MemorySource::attach(GstElement* playbin) {
    g_signal_connect(playbin, "source-setup", G_CALLBACK(onSourceSetup), this);
}

void MemorySource::onSourceSetup(GstElement*, GstElement* source, gpointer self) {
    if (!GST_IS_APP_SRC(source)) return;
    auto* me = static_cast<MemorySource*>(self);
    me->offset_ = 0;
    GstAppSrc* appsrc = GST_APP_SRC(source);
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    gst_app_src_set_size(appsrc, static_cast<gint64>(me->bytes_->size()));
    g_object_set(source, "blocksize", kChunk, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* src, guint length, gpointer user) {
        onNeedData(GST_ELEMENT(src), length, user);
    };
    callbacks.seek_data = [](GstAppSrc* src, guint64 offset, gpointer user) {
        return onSeekData(GST_ELEMENT(src), offset, user);
    };
    gst_app_src_set_callbacks(appsrc, &callbacks, self, nullptr);
}

void MemorySource::onNeedData(GstElement* appsrc, guint length, gpointer self) {
    auto* me = static_cast<MemorySource*>(self);
    const Data& bytes = *me->bytes_;
    std::uint64_t offset = me->offset_.load();
    if (offset >= bytes.size()) {
        gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
        return;
    }
    // Exactly what was asked: a demuxer pulling a sample takes the whole buffer as the sample.
    guint wanted = length == static_cast<guint>(-1) ? kChunk : length;
    gsize size = std::min<std::uint64_t>(wanted, bytes.size() - offset);
    auto* holder = new std::shared_ptr<const Data>(me->bytes_);
    GstBuffer* buffer = gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, const_cast<std::uint8_t*>(bytes.data()), bytes.size(),
        static_cast<gsize>(offset), size, holder, releaseBytes);
    GST_BUFFER_OFFSET(buffer) = offset;
    me->offset_ = offset + size;
    gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer);
}

gboolean MemorySource::onSeekData(GstElement*, guint64 offset, gpointer self) {
    auto* me = static_cast<MemorySource*>(self);
    if (offset > me->bytes_->size()) return FALSE;
    me->offset_ = offset;
    return TRUE;
}

}  // namespace platform::movie
