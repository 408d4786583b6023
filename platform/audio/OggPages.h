#pragma once
// The pages of an Ogg stream that carries one logical stream, found by hopping from page
// header to page header (27 bytes and the segment table each) without reading what the
// pages carry: the exact count and sizes of the packets a demuxer hands out, the page
// each packet starts on, and the packets a decode can begin at with the frame its output
// starts at there (from the pages' granule positions).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audio/AudioTypes.h"

namespace ogg {

// Reads exactly `count` bytes at `position`; false when it cannot.
using ReadExactly = std::function<bool(SInt64 position, UInt32 count, std::uint8_t* out)>;

struct Page {
    SInt64 offset;       // of its capture pattern in the stream
    SInt64 granule;      // after the last packet it completes; -1 when it completes none
    SInt64 firstPacket;  // the first packet that starts on it; -1 when none does
    SInt64 endPacket;    // packets completed up to its end
};

// How granule positions become frames of a decode from the start, in the demuxer's time
// stamps (one a sample).
struct Timeline {
    SInt64 granuleToPts = 0;         // added to a granule position
    SInt64 firstOutputPts = 0;       // of the first frame a decode from the start puts out
    bool startPacketSilent = false;  // the decoder puts out nothing for its first packet
    UInt32 startSkip = 0;            // frames the decoder drops wherever it begins
};

// A packet a decode can begin at, and the frame its output starts at.
struct StartPoint {
    SInt64 packet;
    SInt64 frame;
};

class PageIndex {
public:
    // Packets are numbered from the first after the codec's `headerPackets`. Nothing when
    // the stream is not one plain logical stream from its first byte to its last: another
    // serial number (several streams, a chain), a page cut short or not at the end where
    // the stream says it ends, a packet of no bytes, a continuation where none was begun.
    static std::optional<PageIndex> scan(const ReadExactly& read, SInt64 size, int headerPackets);

    SInt64 packetCount() const { return SInt64(sizes_.size()); }
    UInt32 packetSize(SInt64 packet) const { return sizes_[size_t(packet)]; }
    UInt32 largestPacket() const { return largest_; }
    const std::vector<Page>& pages() const { return pages_; }

    // The page `packet` starts on, and how many packets start there before it.
    struct Location {
        SInt64 offset;
        SInt64 before;
    };
    Location locate(SInt64 packet) const;

    // The start points from the pages' granule positions; false when those go backwards.
    bool setTimeline(const Timeline& timeline);
    // The last start point at or before `frame` (packet 0 at frame 0 before the first).
    StartPoint startBefore(SInt64 frame) const;
    // The frame a decode begun at `packet` starts at; nothing where it cannot begin.
    std::optional<SInt64> startFrame(SInt64 packet) const;

private:
    std::vector<Page> pages_;   // those where a packet ends
    std::vector<Page> starts_;  // those where a packet starts
    std::vector<UInt32> sizes_;
    UInt32 largest_ = 0;
    std::vector<StartPoint> points_;
};

}  // namespace ogg
