#pragma once
// libavformat over the host's read and size callbacks: a demuxer opened on the stream,
// which remembers where it reads next, and plain reads of the stream's bytes.
#include "file/File.h"

namespace audiofile {

struct Demuxer {
    OpaqueAudioFileID* file = nullptr;
    SInt64 position = 0;
    OSStatus readStatus = noErr;  // the callback's failure, reported as is
    ffmpeg::IOContext io;
    ffmpeg::FormatContext format;
    int stream = -1;

    AVStream& audio() const { return *format->streams[stream]; }
};

// Opens `d` on the file's stream, its format recognised from the bytes the first time
// (file.inputFormat keeps it), with the best audio stream chosen and the others discarded.
// A WAV, AIFF or CAF demuxer allocates what a chunk's header claims before it reads the
// chunk: the stream is shown to it as ending at the first chunk (but the audio data, which
// plays as far as it goes) that claims to run past the stream's end.
OSStatus openDemuxer(OpaqueAudioFileID& file, Demuxer& d);

// The stream's size as the demuxers see it: a chunked container's stream ends for them
// where a chunk claims more bytes than the stream holds (see openDemuxer).
SInt64 demuxedSize(const OpaqueAudioFileID& file);

// The callback's own failure wins over what FFmpeg made of it.
OSStatus failure(const Demuxer& d, int averror, OSStatus fallback);

// Reads `count` bytes at `position` through the read callback. A short count means more
// later; only 0 is the end, and the end before `count` bytes means the stream shrank
// since it was indexed.
OSStatus readFully(OpaqueAudioFileID& file, SInt64 position, UInt32 count, std::uint8_t* out);

// The first packet of the demuxer's stream, unreferenced after `use`.
template <typename Use>
bool firstPacket(OpaqueAudioFileID& file, Demuxer& d, Use use) {
    AVPacket* packet = file.packet.get();
    int result;
    while ((result = av_read_frame(d.format.get(), packet)) >= 0 &&
           packet->stream_index != d.stream)
        av_packet_unref(packet);
    if (result < 0) return false;
    bool used = use(*packet);
    av_packet_unref(packet);
    return used;
}

}  // namespace audiofile
