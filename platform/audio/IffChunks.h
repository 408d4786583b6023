#pragma once
// The chunks of a RIFF WAVE, AIFF or CAF stream, walked by their headers alone. Their
// demuxers allocate what a chunk's header claims before reading it: a chunk that claims
// more than the stream holds is best not shown to them.
#include "OggPages.h"

namespace iff {

// Where the first chunk other than the audio data starts that claims to run past the
// stream's end; -1 when there is none or the stream is not one of these. The audio data
// may be cut short: it plays as far as it goes.
SInt64 overrunningChunk(const ogg::ReadExactly& read, SInt64 size);

}  // namespace iff
