/*
 * Runs readCueSheet over texts written out here, with no cue files on disk. Accepted sheets are
 * compared by title, track kinds, lock and whether they count as an audio CD; refused ones by the
 * exact wording of the problem. The reader returns an empty optional on refusal and explains
 * itself through an optional second argument. The last test covers the upper limit on tracks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "volumes/CueSheetReader.h"

using platform::volumes::CueSheetInfo;
using platform::volumes::CueTrackKind;
using platform::volumes::readCueSheet;

namespace {

constexpr auto A = CueTrackKind::Audio;
constexpr auto D = CueTrackKind::Data;

// One sheet and what must be read from it. A title of nullopt means the sheet names no disc title,
// which differs from an empty string, a title given as empty.
struct SheetCase {
    const char* what;
    std::string text;
    std::optional<std::string> title;
    std::vector<CueTrackKind> tracks;
    bool locked;
    bool audioCD;
};

TEST(CueSheetReader, ReadsTitleTracksAndLock) {
    // Some expectations are easy to miss: a CDG track counts as audio, a TITLE after a TRACK line
    // belongs to that track, and LOCKED inside a REM COMMENT does not lock the disc.
    const std::vector<SheetCase> cases = {
        {"plain audio sheet",
         "TITLE \"Blue Train\"\nPERFORMER \"Someone\"\nFILE \"a.bin\" BINARY\n"
         "  TRACK 01 AUDIO\n    TITLE \"Track one\"\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n",
         "Blue Train",
         {A, A},
         false,
         true},
        {"only the disc-level title counts",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nTITLE \"Track title\"\nINDEX 01 00:00:00\n",
         std::nullopt,
         {A},
         false,
         true},
        {"data track first makes a data CD",
         "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
         "INDEX 01 10:00:00\n",
         std::nullopt,
         {D, A},
         false,
         false},
        {"audio first, data last stays an audio CD",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nTRACK 02 MODE2/2352\n",
         std::nullopt,
         {A, D},
         false,
         true},
        {"CRLF, byte order mark, lower case, tabs",
         "\xEF\xBB\xBFtitle\t\"Caf\xC3\xA9 \xF0\x9D\x84\x9E\"\r\nrem locked\r\nfile \"a.bin\" "
         "binary\r\n\ttrack 1 audio\r\n",
         "Caf\xC3\xA9 \xF0\x9D\x84\x9E",
         {A},
         true,
         true},
        {"unquoted title keeps its words; REM lines of other kinds are comments",
         "REM GENRE Jazz\nREM COMMENT \"LOCKED\"\nTITLE Kind of Blue  \nTRACK 01 AUDIO\n",
         "Kind of Blue",
         {A},
         false,
         true},
        {"an unclosed quote runs to the end of its line",
         "TITLE \"Open ended\nTRACK 01 CDG\n",
         "Open ended",
         {A},
         false,
         true},
        {"the first disc title wins; an empty one is kept as empty",
         "TITLE \"\"\nTITLE \"Second\"\nTRACK 01 AUDIO\n",
         "",
         {A},
         false,
         true},
        {"a lock line after the tracks counts",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nREM LOCKED\n",
         std::nullopt,
         {A},
         true,
         true},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        std::optional<CueSheetInfo> sheet = readCueSheet(c.text, &problem);
        // ASSERT, because the sheet is dereferenced below. It leaves the whole test, so the cases
        // after a refused one do not run.
        ASSERT_TRUE(sheet) << problem;
        EXPECT_EQ(sheet->title, c.title);
        EXPECT_EQ(sheet->tracks, c.tracks);
        EXPECT_EQ(sheet->locked, c.locked);
        // The first track decides: {A, D} is an audio CD and {D, A} is not.
        EXPECT_EQ(sheet->isAudioCD(), c.audioCD);
    }
}

TEST(CueSheetReader, RefusesWhatIsNotASheet) {
    // Problems count lines from 1, and one bad TRACK line spoils a sheet whose earlier tracks were
    // good. The binary case gives its length because its first byte is zero; without it the string
    // would end there and repeat the empty case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "no TRACK line"},
        {"TITLE \"Only a title\"\nFILE \"a.bin\" BINARY\n", "no TRACK line"},
        {std::string("\x00\x01\x02\xFF binary junk", 17), "no TRACK line"},
        {"TRACK 01 AUDIO\nTRACK 02 VIDEO\n", "line 2: not a TRACK line"},
        {"TRACK AUDIO\n", "line 1: not a TRACK line"},
        {"TRACK 00 AUDIO\n", "line 1: not a TRACK line"},
        {"TRACK 123 AUDIO\n", "line 1: not a TRACK line"},
        {"TRACK 01 AUDIO extra\n", "line 1: not a TRACK line"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string problem;
        EXPECT_FALSE(readCueSheet(text, &problem));
        EXPECT_EQ(problem, expected);
        // Leaving out the second argument must change nothing but the explanation.
        EXPECT_FALSE(readCueSheet(text)) << "without a place for the problem";
    }
}

TEST(CueSheetReader, NinetyNineTracksAreTheMost) {
    std::string text;
    // to_string adds no leading zero, so the first nine lines also show that a one-digit track
    // number is accepted.
    for (int i = 1; i <= 99; ++i) text += "TRACK " + std::to_string(i) + " AUDIO\n";
    ASSERT_TRUE(readCueSheet(text));
    EXPECT_EQ(readCueSheet(text)->tracks.size(), 99u);
    std::string problem;
    // The hundredth line repeats number 99 on purpose: "TRACK 100" would be refused for its
    // three-digit number before the count of tracks came into question.
    EXPECT_FALSE(readCueSheet(text + "TRACK 99 AUDIO\n", &problem));
    EXPECT_EQ(problem, "more than 99 tracks");
}

}  // namespace
