#pragma once
// Feeds bytes held in memory to the pipeline's appsrc, in place, seekable by offset.
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/Types.h"

namespace platform::movie {

class MemorySource {
public:
    explicit MemorySource(std::shared_ptr<const Data> bytes) : bytes_(std::move(bytes)) {}

    // Connects to playbin's source-setup; this object must outlive the playbin.
    void attach(GstElement* playbin);

private:
    static void onSourceSetup(GstElement* playbin, GstElement* source, gpointer self);
    static void onNeedData(GstElement* appsrc, guint length, gpointer self);
    static gboolean onSeekData(GstElement* appsrc, guint64 offset, gpointer self);

    std::shared_ptr<const Data> bytes_;
    std::atomic<std::uint64_t> offset_{0};
};

}  // namespace platform::movie
