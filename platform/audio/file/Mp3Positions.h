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

}  // namespace audiofile
