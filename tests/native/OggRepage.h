#pragma once
// Ogg fixtures with an unusual page layout: the packets of a stream ffmpeg wrote one to a
// page (-page_duration 1, so each page's granule position is its packet's end) laid out
// again a few lacing values to a page. Packets then run on over several pages, many pages
// end no packet (granule position -1), others end several, and the codec's last headers
// share pages with the first audio. Only the first page, the identification header's,
// stays as it was.
#include <cstdint>
#include <cstring>
#include <vector>

namespace oggfixture {

inline std::uint32_t crcOf(const std::vector<std::uint8_t>& page) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        crc ^= std::uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

struct Packet {
    std::vector<std::uint8_t> bytes;
    std::int64_t granule;  // of the page it ended on
};

inline std::vector<std::uint8_t> repage(const std::vector<std::uint8_t>& ogg, int segmentsPerPage) {
    std::vector<Packet> packets;
    std::vector<std::uint8_t> current;
    size_t pos = 0, firstPageEnd = 0;
    std::uint32_t serial = 0;
    while (pos + 27 <= ogg.size()) {
        const std::uint8_t* h = ogg.data() + pos;
        std::int64_t granule;
        std::memcpy(&granule, h + 6, 8);
        std::memcpy(&serial, h + 14, 4);
        size_t segments = h[26], body = pos + 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            current.insert(current.end(), ogg.begin() + long(body),
                           ogg.begin() + long(body + h[27 + i]));
            body += h[27 + i];
            if (h[27 + i] < 255) packets.push_back({std::move(current), granule}), current.clear();
        }
        pos = body;
        if (!firstPageEnd) firstPageEnd = pos;
    }
    std::vector<std::uint8_t> out(ogg.begin(), ogg.begin() + long(firstPageEnd));
    struct Segment {
        size_t packet, from, size;
    };
    std::vector<Segment> segments;
    for (size_t p = 1; p < packets.size(); ++p) {
        size_t size = packets[p].bytes.size();
        for (size_t from = 0;; from += 255) {
            segments.push_back({p, from, std::min<size_t>(255, size - from)});
            if (size - from < 255) break;
        }
    }
    std::uint32_t sequence = 1;
    bool continued = false;
    for (size_t s = 0; s < segments.size(); s += size_t(segmentsPerPage)) {
        size_t end = std::min(segments.size(), s + size_t(segmentsPerPage));
        std::int64_t granule = -1;
        std::vector<std::uint8_t> lacing, body;
        for (size_t i = s; i < end; ++i) {
            const Segment& g = segments[i];
            const auto& bytes = packets[g.packet].bytes;
            lacing.push_back(std::uint8_t(g.size));
            body.insert(body.end(), bytes.begin() + long(g.from),
                        bytes.begin() + long(g.from + g.size));
            if (g.size < 255) granule = packets[g.packet].granule;
        }
        std::vector<std::uint8_t> page = {'O', 'g', 'g', 'S', 0};
        page.push_back(std::uint8_t((continued ? 1 : 0) | (end == segments.size() ? 4 : 0)));
        for (int i = 0; i < 8; ++i) page.push_back(std::uint8_t(std::uint64_t(granule) >> (8 * i)));
        for (int i = 0; i < 4; ++i) page.push_back(std::uint8_t(serial >> (8 * i)));
        for (int i = 0; i < 4; ++i) page.push_back(std::uint8_t(sequence >> (8 * i)));
        page.insert(page.end(), 4, 0);
        page.push_back(std::uint8_t(lacing.size()));
        page.insert(page.end(), lacing.begin(), lacing.end());
        page.insert(page.end(), body.begin(), body.end());
        std::uint32_t crc = crcOf(page);
        for (int i = 0; i < 4; ++i) page[22 + size_t(i)] = std::uint8_t(crc >> (8 * i));
        out.insert(out.end(), page.begin(), page.end());
        continued = lacing.back() == 255;
        ++sequence;
    }
    return out;
}

}  // namespace oggfixture
