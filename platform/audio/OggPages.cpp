/*
 * Builds an index of an Ogg stream in one pass over its page headers, then answers packet and
 * frame lookups from it by binary search. The scan carries the state of an unfinished packet from
 * page to page and gives up at the first page that does not fit. Packet sizes and page positions
 * are ready after the scan; start points exist only once setTimeline has run, and until then
 * startBefore answers packet 0 at frame 0.
 */
#include "OggPages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ogg {

namespace {

constexpr UInt32 kHeaderSize = 27;
constexpr UInt32 kLargestHeader = kHeaderSize + 255;  // with a full segment table
constexpr std::uint8_t kContinued = 0x01;
constexpr std::uint8_t kEndOfStream = 0x04;

struct Header {
    std::uint8_t flags = 0;
    SInt64 granule = -1;
    std::uint32_t serial = 0;
    // Points into the buffer the header was parsed from, so it holds only until the next page is
    // read there.
    const std::uint8_t* lacing = nullptr;
    UInt32 segments = 0;
    SInt64 bodySize = 0;
};

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The header in `bytes` (`available` of them), if it is a whole version-0 page header.
std::optional<Header> parseHeader(const std::uint8_t* bytes, UInt32 available) {
    if (available < kHeaderSize || std::memcmp(bytes, "OggS", 4) != 0 || bytes[4] != 0)
        return std::nullopt;
    Header h;
    h.flags = bytes[5];
    // A granule position with all 64 bits set becomes -1, the mark of a page that completes no
    // packet.
    h.granule = SInt64(std::uint64_t(littleEndian32(bytes + 6)) |
                       std::uint64_t(littleEndian32(bytes + 10)) << 32);
    h.serial = littleEndian32(bytes + 14);
    h.segments = bytes[26];
    // The segment count is known only after the fixed part is read, so the table's length needs
    // its own check.
    if (available < kHeaderSize + h.segments) return std::nullopt;
    h.lacing = bytes + kHeaderSize;
    for (UInt32 i = 0; i < h.segments; ++i) h.bodySize += h.lacing[i];
    return h;
}

// Where the packets stand between pages.
struct Progress {
    SInt64 completed = 0;  // packets, the codec's headers too
    SInt64 current = 0;    // bytes of the packet not yet complete
    bool pending = false;  // a packet goes on onto the next page
};

// The packets the page's lacing values complete, their sizes added to `sizes`; false on a
// packet of no bytes.
bool takeSegments(const Header& h, SInt64 headerPackets, Progress& p, Page& page,
                  std::vector<UInt32>& sizes) {
    // When a packet is left over from the page before, the first segment belongs to it and starts
    // nothing.
    bool starts = !p.pending;
    for (UInt32 i = 0; i < h.segments; ++i) {
        if (starts && p.completed >= headerPackets && page.firstPacket < 0)
            page.firstPacket = p.completed - headerPackets;
        starts = false;
        p.current += h.lacing[i];
        // A value of 255 means the packet goes on; a smaller one ends it. So 255, 255, 40 is one
        // packet of 550 bytes, and 255, 0 is one of exactly 255.
        if (h.lacing[i] == 255) continue;
        if (p.completed >= headerPackets) {
            if (p.current == 0) return false;
            sizes.push_back(UInt32(p.current));
        }
        ++p.completed;
        p.current = 0;
        starts = true;
    }
    // Needs at least one segment; scan refuses a page with none before calling.
    p.pending = h.lacing[h.segments - 1] == 255;
    // Stays at 0 while the codec's headers are still being counted: one of three done would
    // otherwise give -2.
    page.endPacket = std::max<SInt64>(0, p.completed - headerPackets);
    return true;
}

}  // namespace

std::optional<PageIndex> PageIndex::scan(const ReadExactly& read, SInt64 size, int headerPackets) {
    PageIndex index;
    std::array<std::uint8_t, kLargestHeader> bytes{};
    std::optional<std::uint32_t> serial;
    Progress progress;
    for (SInt64 position = 0; position < size;) {
        auto available = UInt32(std::min<SInt64>(kLargestHeader, size - position));
        if (!read(position, available, bytes.data())) return std::nullopt;
        std::optional<Header> h = parseHeader(bytes.data(), available);
        if (!h || h->segments == 0 || (serial && *serial != h->serial)) return std::nullopt;
        serial = h->serial;
        // The page's continuation flag and the packet left open by the page before must agree,
        // both ways.
        if (((h->flags & kContinued) != 0) != progress.pending) return std::nullopt;
        SInt64 end = position + kHeaderSize + h->segments + h->bodySize;
        if (end > size || ((h->flags & kEndOfStream) && end != size)) return std::nullopt;
        Page page{position, h->granule, -1, 0};
        size_t before = index.sizes_.size();
        if (!takeSegments(*h, headerPackets, progress, page, index.sizes_)) return std::nullopt;
        for (size_t i = before; i < index.sizes_.size(); ++i)
            index.largest_ = std::max(index.largest_, index.sizes_[i]);
        // A page can be in both lists, in one, or in neither, as when it holds only the middle of
        // a long packet.
        if (page.firstPacket >= 0) index.starts_.push_back(page);
        if (index.sizes_.size() > before) index.pages_.push_back(page);
        position = end;
    }
    // An index without packets is refused, which is why locate can use the first entry of
    // `starts_` unchecked.
    if (index.sizes_.empty()) return std::nullopt;
    return index;
}

PageIndex::Location PageIndex::locate(SInt64 packet) const {
    auto at = std::upper_bound(starts_.begin(), starts_.end(), packet,
                               [](SInt64 p, const Page& page) { return p < page.firstPacket; });
    if (at == starts_.begin()) return {starts_.front().offset, packet};
    const Page& page = *std::prev(at);
    // If pages start with packets 0, 40 and 85, packet 60 is found from the second page with 20
    // packets before it.
    return {page.offset, packet - page.firstPacket};
}

bool PageIndex::setTimeline(const Timeline& t) {
    points_.clear();
    SInt64 lastGranule = -1;
    for (const Page& page : pages_) {
        if (page.granule < 0) continue;
        if (page.granule < lastGranule) return false;
        lastGranule = page.granule;
        SInt64 pts = page.granule + t.granuleToPts;
        // With a silent first packet, decoding begins one packet early so that sound starts right
        // at the page's granule position. For end packet 50, granule 48000 and zero offsets that
        // is packet 49 at frame 48000; otherwise, with a start skip of 312, it is packet 50 at
        // frame 48312.
        StartPoint point = t.startPacketSilent
                               ? StartPoint{page.endPacket - 1, pts - t.firstOutputPts}
                               : StartPoint{page.endPacket, pts - t.firstOutputPts + t.startSkip};
        // Packet 0 needs no entry, since both lookups handle it themselves, and a point past the
        // last packet would leave nothing to decode.
        if (point.packet <= 0 || point.packet >= packetCount() || point.frame <= 0) continue;
        // Both numbers must rise strictly from point to point: startBefore searches the same list
        // by frame, startFrame by packet.
        if (!points_.empty() &&
            (point.packet <= points_.back().packet || point.frame <= points_.back().frame))
            continue;
        points_.push_back(point);
    }
    return true;
}

StartPoint PageIndex::startBefore(SInt64 frame) const {
    auto at = std::upper_bound(points_.begin(), points_.end(), frame,
                               [](SInt64 f, const StartPoint& p) { return f < p.frame; });
    return at == points_.begin() ? StartPoint{0, 0} : *std::prev(at);
}

std::optional<SInt64> PageIndex::startFrame(SInt64 packet) const {
    if (packet == 0) return 0;
    auto at = std::lower_bound(points_.begin(), points_.end(), packet,
                               [](const StartPoint& p, SInt64 n) { return p.packet < n; });
    // The search gives the first point at or after `packet`, so only an exact match counts.
    if (at == points_.end() || at->packet != packet) return std::nullopt;
    return at->frame;
}

}  // namespace ogg
