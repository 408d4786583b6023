#include "file/Mp3Positions.h"

#include <algorithm>

#include "file/Demuxer.h"

namespace audiofile {

namespace {

// The positions of packets counted from a header, learned by walking the frames header
// by header through large reads: from the nearest packet before `upTo` whose position the
// header's table gives, or else from where the last walk from the start stopped (one
// pass over the stream at most, in steps). A frame that does not follow where the one
// before ends (or is of another kind) ends the walk, as does a stream that does not hold
// the packets counted; seeks then read their way.
// Reads of a host's stream cost most by their number: 1 MB walks 86 MB in about 130 ms
// through a Java stream where 256 KB took 260-390 ms.
constexpr UInt32 kWalkRead = 1024 * 1024;

struct Walk {
    SInt64 packet;
    SInt64 position;
};

// Notes positions from w on until packet upTo is noted and the read is used up; w ends
// where the walk stopped.
bool walkFrames(OpaqueAudioFileID& file, Walk& w, SInt64 upTo, std::vector<std::uint8_t>& chunk,
                SInt64 readSize = kWalkRead) {
    while (w.packet <= upTo && w.packet < file.packetCount) {
        auto count = static_cast<UInt32>(std::min(readSize, file.sizeAtOpen - w.position));
        if (count < 4) return false;
        chunk.resize(count);
        if (readFully(file, w.position, count, chunk.data()) != noErr) return false;
        std::size_t offset = 0;
        for (; offset + 4 <= count && w.packet < file.packetCount; ++w.packet) {
            std::size_t length =
                mpeg::frameLength(chunk.data() + offset, file.headerPositions.frameShape);
            if (length == 0) return false;
            if (offset + length > count) {
                if (w.position + SInt64(count) >= file.sizeAtOpen) return false;  // cut short
                break;  // read again from its start
            }
            file.packets[static_cast<size_t>(w.packet)].position = w.position + SInt64(offset);
            offset += length;
        }
        if (offset == 0) return false;  // a frame longer than a read
        w.position += SInt64(offset);
    }
    return true;
}

// A constant-rate stream's packet `upTo` where its rate and padding put it, when the
// frames there are where they say and no other place fits: the packets from it are noted.
constexpr int kConfirmedFrames = 8;

bool computePosition(OpaqueAudioFileID& file, SInt64 upTo, std::vector<std::uint8_t>& chunk) {
    const HeaderPositions& p = file.headerPositions;
    const mpeg::CbrFramePositions& rate = *p.constantRate;
    SInt64 earliest = rate.earliest(upTo), latest = rate.latest(upTo);
    int confirmed = static_cast<int>(std::min<SInt64>(kConfirmedFrames, file.packetCount - upTo));
    SInt64 from = p.firstFrame + earliest;
    SInt64 want = latest - earliest + SInt64(confirmed * rate.longestFrame()) + 4;
    auto count = static_cast<UInt32>(std::min(want, file.sizeAtOpen - from));
    chunk.resize(count);
    if (readFully(file, from, count, chunk.data()) != noErr) return false;
    std::vector<std::int64_t> starts, found;
    int fits = 0;
    for (SInt64 offset = earliest; offset <= latest; ++offset) {
        if (rate.confirm(upTo, offset, chunk.data(), count, earliest, confirmed, starts)) {
            ++fits;
            found = starts;
        }
    }
    if (fits != 1) return false;
    for (size_t i = 0; i < found.size(); ++i)
        file.packets[static_cast<size_t>(upTo) + i].position = p.firstFrame + found[i];
    return true;
}

}  // namespace

bool learnPositions(OpaqueAudioFileID& file, SInt64 upTo) {
    if (!file.positionsLater || file.packets[static_cast<size_t>(upTo)].position >= 0) return true;
    HeaderPositions& p = file.headerPositions;
    std::vector<std::uint8_t> chunk;
    if (p.constantRate) {
        if (computePosition(file, upTo, chunk)) return true;
        p.constantRate.reset();  // not padded as computed: walk instead
    }
    if (!p.anchors.empty()) {
        auto k = static_cast<size_t>(upTo / p.packetsPerAnchor);
        Walk w{SInt64(k) * p.packetsPerAnchor, p.anchors[k]};
        // The entry's own bytes, and the next frame's header.
        SInt64 end = k + 1 < p.anchors.size() ? p.anchors[k + 1] : file.sizeAtOpen;
        if (walkFrames(file, w, upTo, chunk, std::min<SInt64>(kWalkRead, end - w.position + 4)))
            return true;
        p.anchors.clear();  // the table is not the stream's: walk from the start
    }
    Walk w{p.known, p.walkedTo};
    bool walked = walkFrames(file, w, upTo, chunk);
    p.known = w.packet;
    p.walkedTo = w.position;
    if (!walked) {
        file.positionsLater = false;
        file.seekable = false;
        return false;
    }
    if (p.known == file.packetCount) file.positionsLater = false;
    return true;
}

bool learnAhead(OpaqueAudioFileID& file, UInt32 budget) {
    HeaderPositions& p = file.headerPositions;
    if (!file.positionsLater || p.aheadStopped || p.known >= file.packetCount) return false;
    std::vector<std::uint8_t> chunk;
    Walk w{p.known, p.walkedTo};
    bool walked = walkFrames(file, w, p.known, chunk, budget);
    p.known = w.packet;
    p.walkedTo = w.position;
    if (!walked) {
        p.aheadStopped = true;
        return false;
    }
    if (p.known == file.packetCount) file.positionsLater = false;
    return file.positionsLater;
}

}  // namespace audiofile
