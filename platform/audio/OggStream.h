#pragma once
// An Ogg Vorbis or Opus stream indexed from its page headers (OggPages), trusted only
// where the demuxer agrees: the packets of its first and last pages must be the ones the
// index counts, of the sizes it found, and their time stamps must be what the granule
// positions say. What the demuxer marks on those packets to drop (Opus's pre-skip, the
// padding at the end) joins the cookie's trims.
#include <optional>

#include "FFmpegSupport.h"
#include "OggPages.h"
#include "StreamCookie.h"
#include "audio/AudioFile.h"

namespace ogg {

struct Stream {
    PageIndex pages;
    SInt64 durationFrames = 0;  // the packets' durations summed, as the demuxer gives them
    SInt64 outputFrames = 0;    // of a decode from the start, trims applied
};

// `format` is a demuxer opened on the stream, not yet read from; it is moved and read.
// Nothing when the stream is not Vorbis or Opus in Ogg, or the index and the demuxer
// disagree; its packets are then counted one by one.
std::optional<Stream> indexStream(AVFormatContext& format, int stream, const ReadExactly& read,
                                  SInt64 size, ffmpeg::StreamCookie& cookie);

// Frame-to-packet and packet-to-frame for such a stream: a decode begins only at a start
// point (packet 0, or where a page's granule position says its output starts);
// packet-to-frame for any other packet is kAudioFileInvalidPacketOffsetError.
OSStatus translate(const Stream& stream, AudioFilePropertyID id, AudioFramePacketTranslation& t);

}  // namespace ogg
