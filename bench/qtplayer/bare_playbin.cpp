// The first-sound peer of the audio player's benchmark: a bare playbin with pulsesink,
// prerolled, set to PLAYING when a line arrives on standard input.
// usage: bare_playbin URI   (prints "prerolled" once paused with its first buffers)
#include <gst/gst.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_playbin URI\n");
        return 2;
    }
    gst_init(&argc, &argv);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* audio = gst_element_factory_make("pulsesink", nullptr);
    GstElement* video = gst_element_factory_make("fakesink", nullptr);
    if (!playbin || !audio || !video) return 1;
    g_object_set(playbin, "uri", argv[1], "audio-sink", audio, "video-sink", video, nullptr);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    if (gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND) !=
        GST_STATE_CHANGE_SUCCESS) {
        return 1;
    }
    std::printf("prerolled\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    std::getline(std::cin, line);  // until the benchmark is done listening
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return 0;
}
