#pragma once
// The read and seek engine: packets served from the index, in order by the reading
// demuxer, which a far jump sends to the packet's position or time stamp.
#include "file/File.h"

namespace audiofile {

// Reads the PCM bytes of frames [start, start + count) from the segments.
OSStatus readPcm(OpaqueAudioFileID& file, SInt64 start, UInt32 count, std::uint8_t* out);

// Packets from `start` until `count` or until the next one does not fit `capacity`; that
// one is held for the next read. `count` and `bytes` say what was read.
OSStatus readCompressed(OpaqueAudioFileID& file, SInt64 start, UInt32& count, UInt32 capacity,
                        UInt32& bytes, AudioStreamPacketDescription* descriptions,
                        std::uint8_t* out);

// Sends the reading demuxer to packet `start` by its position (byte or time stamp) and
// reads it, held; false when the demuxer did not land exactly there.
bool seekReaderTo(OpaqueAudioFileID& file, SInt64 start);

// Puts the reading demuxer before packet `start`: forward by reading a few packets, a
// longer way by the packet's position, and by reopening when that fails.
OSStatus moveReaderTo(OpaqueAudioFileID& file, SInt64 start);

}  // namespace audiofile
