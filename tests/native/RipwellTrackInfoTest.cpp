// Track records: what they keep of their texts and buffers, and the set's positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "src/TrackInfo.h"
#include "src/TrackInfoManager.h"

namespace {

// Fills only the title and passes null or zero for the rest, so a failing case can come only from
// how that one text is cut.
CTrackInfo WithTitle(const std::string& title) {
    return CTrackInfo(1, title.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                      nullptr, nullptr, nullptr, 0);
}

// One text for the constructor and the number of its leading bytes that should survive. The count
// is in bytes, not characters, which is where multi-byte text matters.
struct CutCase {
    const char* label;
    std::string text;
    std::size_t kept;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CutCase; failures then show the label instead of raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.label;
}

class TextFields : public testing::TestWithParam<CutCase> {};

TEST_P(TextFields, CutAtACharacterBoundary) {
    CTrackInfo track = WithTitle(GetParam().text);
    EXPECT_EQ(GetParam().text.substr(0, GetParam().kept), track.GetTitle());
}

const std::string kEAcute = "\xC3\xA9";                // é, 2 bytes
const std::string kNote = "\xE2\x99\xAB";              // ♫, 3 bytes
// Two surrogates, D834 and DD1E, of three bytes each. A cut between them would leave well-formed
// sequences but only half a character.
const std::string kClef = "\xED\xA0\xB4\xED\xB4\x9E";  // U+1D11E in modified UTF-8

// The limit these cases pin down is 255 bytes. With 251 letters before the clef, its first half
// would end at byte 254 and the second at 257, so the whole pair goes and 251 remain. With 249
// letters the pair ends exactly at 255 and only "bc" is lost.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFields,
    testing::Values(CutCase{"fits", "short", 5},
                    CutCase{"255 bytes whole", std::string(255, 'a'), 255},
                    CutCase{"256 ASCII", std::string(256, 'a'), 255},
                    CutCase{"two-byte across", std::string(254, 'a') + kEAcute, 254},
                    CutCase{"two-byte fits", std::string(253, 'a') + kEAcute + "b", 255},
                    CutCase{"three-byte across", std::string(253, 'a') + kNote, 253},
                    CutCase{"pair across second half", std::string(251, 'a') + kClef, 251},
                    CutCase{"pair across first half", std::string(253, 'a') + kClef, 253},
                    CutCase{"pair fits", std::string(249, 'a') + kClef + "bc", 255}),
    [](const testing::TestParamInfo<CutCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "two-byte across"
        // becomes two_byte_across. Names must also be unique: labels that differ only in
        // punctuation would collide.
        std::string name = info.param.label;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TrackInfo, NullTextsAndEmptyBuffers) {
    const std::uint8_t bytes[] = {1, 2, 3};
    // The two buffers are inconsistent in opposite ways: the cover has a pointer but length 0, the
    // ID3 header has length 5 but no pointer. Both must end up as null with length 0.
    CTrackInfo track(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, bytes, 0, nullptr,
                     nullptr, nullptr, 5);
    EXPECT_EQ(7, track.GetIndex());
    for (const char* text :
         {track.GetTitle(), track.GetArtist(), track.GetAlbum(), track.GetGenre(),
          track.GetCoverMimeType(), track.GetGnTagId(), track.GetGnExtendedDataId()}) {
        EXPECT_STREQ("", text);
    }
    // Unlike the other texts, a null file name stays null, which keeps "none given" distinct from
    // an empty name.
    EXPECT_EQ(nullptr, track.GetFilename());
    EXPECT_EQ(nullptr, track.GetCoverBytes()) << "a length of 0 keeps no buffer";
    EXPECT_EQ(0, track.GetCoverBytesLength());
    EXPECT_EQ(nullptr, track.GetId3HdrBytes()) << "no buffer, whatever the length says";
    EXPECT_EQ(0, track.GetId3HdrBytesLength());
}

TEST(TrackInfo, KeepsItsOwnCopies) {
    std::string title = "Title", artist = "Artist", name = "";
    std::uint8_t cover[] = {0xFF, 0xD8, 0xFF}, id3[] = {'I', 'D', '3'};
    CTrackInfo track(-3, title.c_str(), artist.c_str(), "Album", "Genre", name.c_str(),
                     "image/jpeg", cover, 3, "tag", "ext", id3, 3);
    // The sources change after construction; a record that had kept the pointers would now show
    // "Xitle" and a first cover byte of 0.
    title[0] = 'X';
    cover[0] = 0;
    EXPECT_EQ(-3, track.GetIndex());
    EXPECT_STREQ("Title", track.GetTitle());
    EXPECT_STREQ("Artist", track.GetArtist());
    EXPECT_STREQ("", track.GetFilename()) << "an empty file name is present";
    ASSERT_EQ(3, track.GetCoverBytesLength());
    EXPECT_EQ(0xFF, track.GetCoverBytes()[0]);
    EXPECT_STREQ("image/jpeg", track.GetCoverMimeType());
    EXPECT_STREQ("tag", track.GetGnTagId());
    EXPECT_STREQ("ext", track.GetGnExtendedDataId());
    ASSERT_EQ(3, track.GetId3HdrBytesLength());
    EXPECT_EQ('I', track.GetId3HdrBytes()[0]);
}

TEST(TrackInfoManager, PositionsOutsideTheSetGiveNull) {
    std::vector<std::unique_ptr<CTrackInfo>> tracks;
    tracks.push_back(std::make_unique<CTrackInfo>(5, "a", nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                                                  0));
    // An empty slot still counts as a position, so the count is 2 although only one record exists.
    tracks.push_back(nullptr);
    CTrackInfoManager set(std::move(tracks));
    EXPECT_EQ(2, set.GetTrackCount());
    ASSERT_NE(nullptr, set.GetTrack(0));
    // The position is 0 while the record's own index is 5: lookup goes by place in the vector, not
    // by GetIndex.
    EXPECT_EQ(5, set.GetTrack(0)->GetIndex());
    EXPECT_EQ(nullptr, set.GetTrack(1));
    EXPECT_EQ(nullptr, set.GetTrack(-1));
    EXPECT_EQ(nullptr, set.GetTrack(2));
    CTrackInfoManager empty({});
    EXPECT_EQ(0, empty.GetTrackCount());
    EXPECT_EQ(nullptr, empty.GetTrack(0));
}

}  // namespace
