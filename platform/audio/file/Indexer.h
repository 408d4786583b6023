#pragma once
// The container indexers: each fills a file's packet index from what its container's
// header says, without reading every packet. Opening tries them in turn; where none
// fits, one pass over every packet counts them (PacketPass).
#include "StreamCookie.h"
#include "file/Demuxer.h"

namespace audiofile {

struct Indexer {
    // Whether the stream the demuxer opened is of this container; nothing is read.
    bool (*fits)(const OpaqueAudioFileID& file, const Demuxer& d);
    // Fills the index from the demuxer `d`, just opened on a stream it fits; false when
    // the header does not describe the stream (then nothing it noted is kept). `cookie`
    // gains the trims the header implies.
    bool (*index)(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie);
    // Whether `index` reads from the demuxer (a failed one leaves it to be opened again).
    bool readsDemuxer;
    // What reads the packets once indexed: nothing (linear PCM reads its byte ranges), a
    // demuxer of its own from the first packet, or `d` itself (it parsed a table a second
    // demuxer would parse again).
    enum class Reader { none, fresh, indexers } reader;
};

extern const Indexer kPcmHeaderIndexer;    // WAV, AIFF, CAF linear PCM: sizes from the header
extern const Indexer kFlacIndexer;         // FLAC: STREAMINFO
extern const Indexer kMp3HeaderIndexer;    // MP3: an Xing, Info or VBRI header
extern const Indexer kOggIndexer;          // Ogg Vorbis and Opus: the page headers
extern const Indexer kSampleTableIndexer;  // MPEG-4: the sample table
extern const Indexer kPacketTableIndexer;  // compressed CAF: the packet table

// One pass over every packet: counts, sizes, frames, and what the demuxer trims.
OSStatus indexEveryPacket(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie);

// What the indexers share.

// Where each packet's output starts once the container's trims are applied, and
// whether the demuxer can be sent straight to a packet by its position.
void noteFrames(OpaqueAudioFileID& file, const ffmpeg::StreamCookie& cookie);

// The trims the demuxer marks on the first and last packets of a stream indexed from its
// table, then the frames each packet's output starts at.
bool noteTableTrims(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie);

// av_rescale_q, without its division where one time base divides the other, as a table's
// time stamps mostly do: tables of a long stream rescale a value per packet.
SInt64 rescale(SInt64 value, AVRational from, AVRational to);

}  // namespace audiofile
