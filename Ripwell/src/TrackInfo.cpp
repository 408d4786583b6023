/*
 * Copies one track's metadata into storage of its own. Most texts go into fixed fields and are cut
 * at a character boundary, while the file name keeps its full length. Byte buffers become vectors,
 * with lengths that agree with what was copied.
 */
#include "src/TrackInfo.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Modified UTF-8 writes each half of a surrogate pair as ED A0..AF xx, ED B0..BF xx.
bool IsSurrogateAt(const unsigned char* bytes, std::size_t at, unsigned char half) {
    // The second byte separates the halves: its upper four bits are A for the first and B for the
    // second.
    return bytes[at] == 0xED && (bytes[at + 1] & 0xF0) == half;
}

void CopyText(char (&field)[CTrackInfo::kTextFieldSize], const char* text) {
    // One byte stays reserved for the terminator, so the length is at most 255 and the write below
    // stays within the field.
    std::size_t length = text ? Utf8CutLength(text, CTrackInfo::kTextFieldSize - 1) : 0;
    if (length > 0) std::memcpy(field, text, length);
    field[length] = '\0';
}

std::vector<std::uint8_t> CopyBytes(const std::uint8_t* bytes, std::int32_t length) {
    if (!bytes || length <= 0) return {};
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

}  // namespace

std::size_t Utf8CutLength(const char* text, std::size_t limit) {
    std::size_t length = std::strlen(text);
    if (length <= limit) return length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // bytes[cut] is the first byte left out. With limit 255, a three-byte character starting at
    // 254 has a continuation byte at 255, so the cut moves back to 254. If a pair's second half
    // starts at 255, the cut moves to 252 to drop the first half too.
    std::size_t cut = limit;
    while (cut > 0 && IsContinuation(bytes[cut])) --cut;
    // The character starting at `cut` does not fit; keep a pair's halves together.
    if (cut >= 3 && IsSurrogateAt(bytes, cut, 0xB0) && IsSurrogateAt(bytes, cut - 3, 0xA0))
        cut -= 3;
    return cut;
}

// The file name is held by pointer so that an absent name stays distinct from an empty one.
CTrackInfo::CTrackInfo(std::int32_t index, const char* title, const char* artist, const char* album,
                       const char* genre, const char* filename, const char* coverMimeType,
                       const std::uint8_t* coverBytes, std::int32_t coverBytesLength,
                       const char* gnTagId, const char* gnExtendedDataId,
                       const std::uint8_t* id3HdrBytes, std::int32_t id3HdrBytesLength)
    : mIndex(index),
      mFilename(filename ? std::make_unique<std::string>(filename) : nullptr),
      mCoverBytes(CopyBytes(coverBytes, coverBytesLength)),
      mCoverBytesLength(mCoverBytes.empty() ? 0 : coverBytesLength),
      mId3HdrBytes(CopyBytes(id3HdrBytes, id3HdrBytesLength)),
      mId3HdrBytesLength(mId3HdrBytes.empty() ? 0 : id3HdrBytesLength) {
    CopyText(mArtist, artist);
    CopyText(mTitle, title);
    CopyText(mAlbum, album);
    CopyText(mGenre, genre);
    CopyText(mCoverMimeType, coverMimeType);
    CopyText(mGnTagId, gnTagId);
    CopyText(mGnExtendedDataId, gnExtendedDataId);
}
