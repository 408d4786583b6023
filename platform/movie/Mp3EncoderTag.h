#pragma once
// The encoder's delay and padding of an MP3 as GStreamer's MPEG audio parser reads them.
// The parser (1.22) takes them from the LAME tag of the first frame only when the encoder
// there is named "LAME"; FFmpeg writes the same tag under its own name ("Lavf", "Lavc").
// Left unread, such a file plays its encoder's delay first (1,105 samples of silence at
// 44.1 kHz: 25 ms before the first sound) and its padding last, and its duration counts
// both. The parsers of a pipeline are shown FFmpeg's tag under the name they read.
#include <gst/gst.h>

namespace platform::movie {

// From now on, every MPEG audio parser that `playbin` sets up reads FFmpeg's tag too.
void readFfmpegEncoderTags(GstElement* playbin);

}  // namespace platform::movie
