#include "movie/Mp3EncoderTag.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/MpegAudioTag.h"
#include "movie/GstSupport.h"

namespace platform::movie {

namespace {

// The parser reads the tag of the first frame it finds; what comes before that frame
// (the rest of a tag the demuxer left, junk) is short.
constexpr std::size_t kHead = 4096;

// The first bytes that went into one parser.
struct Head {
    std::vector<std::uint8_t> bytes;
};

bool namedByFfmpeg(const std::uint8_t* name) {
    return std::memcmp(name, "Lavf", 4) == 0 || std::memcmp(name, "Lavc", 4) == 0;
}

// Until the tag is read or the head is past: renames FFmpeg's tag in the buffer that holds
// its name (one that straddles two buffers stays as it is).
GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    std::vector<std::uint8_t>& head = static_cast<Head*>(data)->bytes;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    std::size_t before = head.size();
    std::size_t size = gst_buffer_get_size(buffer);
    head.resize(before + std::min(kHead - before, size));
    gst_buffer_extract(buffer, 0, head.data() + before, head.size() - before);
    auto tag = mpeg::findXingTag(head.data(), head.size());
    if (!tag || !tag->hasEncoderDelay) {
        return head.size() < kHead ? GST_PAD_PROBE_OK : GST_PAD_PROBE_REMOVE;
    }
    std::size_t at = tag->encoderName;
    if (namedByFfmpeg(head.data() + at) && at >= before) {
        buffer = gst_buffer_make_writable(buffer);
        gst_buffer_fill(buffer, at - before, "LAME", 4);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_REMOVE;
}

// On the thread that plugs the element (often a streaming thread), before data flows.
void onElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory ||
        std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "mpegaudioparse")) {
        return;
    }
    GstPtr<GstPad> sink(gst_element_get_static_pad(element, "sink"));
    if (!sink) return;
    auto type = static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_PUSH |
                                             GST_PAD_PROBE_TYPE_PULL);
    gst_pad_add_probe(sink.get(), type, onBuffer, new Head,
                      [](gpointer head) { delete static_cast<Head*>(head); });
}

}  // namespace

void readFfmpegEncoderTags(GstElement* playbin) {
    g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), nullptr);
}

}  // namespace platform::movie
