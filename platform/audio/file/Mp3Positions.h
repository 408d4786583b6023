#pragma once
// The positions of MP3 packets counted from a header (Mp3HeaderIndex), learned on the
// way to a seek: computed for a constant-rate stream, walked from the nearest VBRI table
// entry, else walked from where the last walk from the start stopped.
#include "file/File.h"

namespace audiofile {

// Makes sure packet `upTo` has its position, and the packets after it as far as learning
// reached. False when the stream does not hold the frames counted: the file is then not
// seekable by position, and seeks read their way.
bool learnPositions(OpaqueAudioFileID& file, SInt64 upTo);

// Walks on from where the walk from the start stopped, one read of `budget` bytes: the
// positions a seek would walk to, learned before it asks. False once every position is
// known or the frames stop following on (a seek past there finds out for itself).
bool learnAhead(OpaqueAudioFileID& file, UInt32 budget);

}  // namespace audiofile
