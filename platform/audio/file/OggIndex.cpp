// Ogg Vorbis and Opus from their page headers, checked against the demuxer's first and
// last pages (OggStream). It does not fit where they disagree or the stream is not one
// plain stream; the packets are then counted one by one.
#include <algorithm>
#include <cstring>

#include "file/Indexer.h"

namespace audiofile {

namespace {

bool isOgg(const OpaqueAudioFileID& file, const Demuxer&) {
    return std::strcmp(file.inputFormat->name, "ogg") == 0;
}

bool indexFromOggPages(OpaqueAudioFileID& file, Demuxer& d, ffmpeg::StreamCookie& cookie) {
    SInt64 size = file.sizeProc(file.client);
    auto read = [&file](SInt64 position, UInt32 count, std::uint8_t* out) {
        return readFully(file, position, count, out) == noErr;
    };
    std::optional<ogg::Stream> stream = ogg::indexStream(*d.format, d.stream, read, size, cookie);
    if (!stream) return false;
    file.packetCount = stream->pages.packetCount();
    file.maxPacketSize = stream->pages.largestPacket();
    file.seekPreroll = static_cast<UInt32>(std::max(0, cookie.seekPreroll));
    file.seekable = true;
    file.sizeAtOpen = size;
    file.decodedFrames = stream->outputFrames;
    file.ogg = std::make_unique<ogg::Stream>(std::move(*stream));
    return true;
}

}  // namespace

const Indexer kOggIndexer{isOgg, indexFromOggPages, true, Indexer::Reader::indexers};

}  // namespace audiofile
