#pragma once
// The metadata of one track, copied out of its Java object so the job needs no further
// Java calls for it. Texts are the JVM's modified UTF-8.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTrackInfo {
public:
    static constexpr std::size_t kTextFieldSize = 256;  // 255 bytes and the terminator

    // Null texts give empty fields (an absent file name); buffers are copied only for a
    // length above 0.
    CTrackInfo(std::int32_t index, const char* title, const char* artist, const char* album,
               const char* genre, const char* filename, const char* coverMimeType,
               const std::uint8_t* coverBytes, std::int32_t coverBytesLength, const char* gnTagId,
               const char* gnExtendedDataId, const std::uint8_t* id3HdrBytes,
               std::int32_t id3HdrBytesLength);
    CTrackInfo(const CTrackInfo&) = delete;
    CTrackInfo& operator=(const CTrackInfo&) = delete;

    std::int32_t GetIndex() const { return mIndex; }
    const char* GetArtist() const { return mArtist; }
    const char* GetTitle() const { return mTitle; }
    const char* GetAlbum() const { return mAlbum; }
    const char* GetGenre() const { return mGenre; }
    const char* GetFilename() const { return mFilename ? mFilename->c_str() : nullptr; }
    const std::uint8_t* GetCoverBytes() const {
        return mCoverBytes.empty() ? nullptr : mCoverBytes.data();
    }
    std::int32_t GetCoverBytesLength() const { return mCoverBytes.empty() ? 0 : mCoverBytesLength; }
    const char* GetCoverMimeType() const { return mCoverMimeType; }
    const char* GetGnTagId() const { return mGnTagId; }
    const char* GetGnExtendedDataId() const { return mGnExtendedDataId; }
    const std::uint8_t* GetId3HdrBytes() const {
        return mId3HdrBytes.empty() ? nullptr : mId3HdrBytes.data();
    }
    std::int32_t GetId3HdrBytesLength() const {
        return mId3HdrBytes.empty() ? 0 : mId3HdrBytesLength;
    }

private:
    std::int32_t mIndex;
    char mArtist[kTextFieldSize];
    char mTitle[kTextFieldSize];
    char mAlbum[kTextFieldSize];
    char mGenre[kTextFieldSize];
    std::unique_ptr<std::string> mFilename;
    std::vector<std::uint8_t> mCoverBytes;
    std::int32_t mCoverBytesLength;
    char mCoverMimeType[kTextFieldSize];
    char mGnTagId[kTextFieldSize];
    char mGnExtendedDataId[kTextFieldSize];
    std::vector<std::uint8_t> mId3HdrBytes;
    std::int32_t mId3HdrBytesLength;
};

// The length to which `text` is cut so it fits in `limit` bytes without splitting a
// character (a surrogate pair of modified UTF-8 counts as one).
std::size_t Utf8CutLength(const char* text, std::size_t limit);
