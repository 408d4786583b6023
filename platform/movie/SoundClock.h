#pragma once
// The sound sink's clock before a pipeline first plays.
#include <gst/gst.h>

namespace platform::movie {

// pulsesink makes its server stream while prerolling, corked, and libpulse's clock for a
// stream that has never played runs from that moment although nothing is heard. The first
// PLAYING then places the first sample as far into the stream as the movie sat loaded: a
// movie played a minute after its load starts with a minute of silence. Uncorking and
// corking the stream once (one silent frame written a buffer ahead, which is how the sink
// itself uncorks) stops that clock where the stream stands. Only for a prerolled pipeline
// that has not played yet (the sink's streaming thread waits in preroll); anything else is
// left as it is.
void stopIdleSoundClock(GstElement* audioSink);

}  // namespace platform::movie
