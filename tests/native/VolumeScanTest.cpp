// The volume service on attached images: the scan, reference numbers, eject.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "VolumeFixtures.h"
#include "foundation/Text.h"
#include "volumes/Volumes.h"

namespace {

// What one successful FSGetVolumeInfo call returned, with the name copied out so that it outlives
// the call's buffer.
struct Seen {
    VolumeRefNum number;
    VolumeFileSystemInfo info;
    std::u16string name;
};

// One scan from index 1 until the status ends it; any other status fails the test.
std::vector<Seen> scan() {
    std::vector<Seen> seen;
    // Indexes start at 1 and the scan's length is known only from kVolumeNotFound. The bound of 50
    // below keeps a service that never reports the end from looping forever.
    for (std::uint32_t index = 1;; ++index) {
        VolumeRefNum number = 0;
        VolumeFileSystemInfo info{};
        VolumeName name{};
        VolumeStatus status =
            FSGetVolumeInfo(0, index, &number, kVolumeInfoFileSystem, &info, &name);
        if (status == kVolumeNotFound) return seen;
        EXPECT_EQ(status, kVolumeNoErr);
        if (status != kVolumeNoErr || index > 50) return seen;
        // The name is taken by its length in UTF-16 units, with no reliance on a terminator.
        seen.push_back({number, info, std::u16string(name.unicode, name.length)});
    }
}

class VolumeScan : public VolumeFiles {
protected:
    // Joins the paths with colons and replaces the earlier setting. It only changes the
    // environment; the service takes notice at the next scan. TearDown removes the variable.
    void attach(const std::vector<std::string>& sheets) {
        std::string list;
        for (const std::string& path : sheets) list += (list.empty() ? "" : ":") + path;
        setenv("MELOTRAX_AUDIO_CD_IMAGES", list.c_str(), 1);
    }
};

TEST_F(VolumeScan, ImagesInSettingOrderWithTheirItems) {
    std::string first =
        write("first.cue", sheet("TITLE \"First \xF0\x9D\x84\x9E\"\n", {"AUDIO", "AUDIO"}));
    // A data track followed by an audio one: the volume is still listed under its title, but not
    // as an audio CD.
    std::string data = write("data.cue", sheet("TITLE \"Backup\"\n", {"MODE1/2352", "AUDIO"}));
    std::string untitled = write("untitled.cue", sheet("", {"AUDIO"}));
    std::string junk = write("junk.cue", "not a sheet at all\n");
    // A FIFO among them is never opened for reading (that would wait for a writer for good).
    std::string fifo = (dir_ / "fifo.cue").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string noData =
        write("nodata.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    // Eight entries: three usable sheets, four unusable ones and an empty one. The unusable ones
    // must neither end the scan nor take an index, so untitled, listed last, comes third.
    attach({first, data, (dir_ / "missing.cue").string(), junk, fifo, noData, "", untitled});

    testing::internal::CaptureStderr();
    std::vector<Seen> seen = scan();
    std::string log = testing::internal::GetCapturedStderr();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, u"First \U0001D11E");
    EXPECT_EQ(seen[0].info.filesystemID, kAudioCDFileSystemID);
    EXPECT_EQ(seen[1].name, u"Backup");
    EXPECT_NE(seen[1].info.filesystemID, kAudioCDFileSystemID) << "a data CD";
    EXPECT_NE(seen[1].info.signature, kAudioCDFileSystemID);
    EXPECT_EQ(seen[2].name, u"Audio CD");
    EXPECT_EQ(seen[2].info.filesystemID, kAudioCDFileSystemID);
    std::set<VolumeRefNum> numbers;
    for (const Seen& volume : seen) {
        // Reference numbers are negative, so 0 and positive values can never name a volume.
        EXPECT_LT(volume.number, 0);
        numbers.insert(volume.number);
    }
    EXPECT_EQ(numbers.size(), 3u) << "a number for each volume";
    // One line for each sheet that cannot be read, naming it.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_NE(log.find("missing.cue skipped: cannot open it"), std::string::npos) << log;
    EXPECT_NE(log.find("junk.cue skipped: no TRACK line"), std::string::npos) << log;
    EXPECT_NE(log.find("fifo.cue skipped: not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("nodata.cue skipped: its data file \"gone.bin\" is missing"),
              std::string::npos)
        << log;
}

TEST_F(VolumeScan, NumbersStayWhileTheVolumeStays) {
    std::string a = write("a.cue", sheet("TITLE A\n", {"AUDIO"}));
    std::string b = write("b.cue", sheet("TITLE B\n", {"AUDIO"}));
    std::string c = write("c.cue", sheet("TITLE C\n", {"AUDIO"}));
    attach({a, b});
    std::vector<Seen> before = scan();
    ASSERT_EQ(before.size(), 2u);
    // A repeated scan of an unchanged setting hands out the same numbers.
    EXPECT_EQ(scan()[1].number, before[1].number);

    // The order is now c, b, a, so b stays at position 1 while a moves from 0 to 2. Numbers follow
    // the volume, not its index.
    attach({c, b, a, a});  // a new image first; a sheet listed twice is one volume
    std::vector<Seen> after = scan();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].name, u"C");
    EXPECT_EQ(after[1].number, before[1].number) << "b keeps its number";
    EXPECT_EQ(after[2].number, before[0].number) << "a keeps its number";
    EXPECT_NE(after[0].number, before[0].number);
    EXPECT_NE(after[0].number, before[1].number);

    attach({b});
    // This scan matters beyond its count: it is the one in which the service finds a missing.
    // Without it, the setting would go from one list containing a to another, with no absence
    // seen.
    ASSERT_EQ(scan().size(), 1u);
    attach({a, b});
    std::vector<Seen> back = scan();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NE(back[0].number, before[0].number) << "a came back as another volume";
    EXPECT_EQ(back[1].number, before[1].number);
}

TEST_F(VolumeScan, EjectDetachesForTheProcessAndALockRefuses) {
    std::string a = write("a.cue", sheet("TITLE A\n", {"AUDIO"}));
    std::string locked = write("locked.cue", sheet("REM LOCKED\nTITLE L\n", {"AUDIO"}));
    std::string b = write("b.cue", sheet("TITLE B\n", {"AUDIO"}));
    attach({a, locked, b});

    // The scan goes on over the look it took at index 1, so an eject does not shift it.
    VolumeRefNum numbers[3] = {};
    VolumeName name{};
    // Each volume is ejected as soon as it is found. If the list were taken anew for each index,
    // ejecting a would move b to index 2 and locked to 1, and the titles A, L, B would not come in
    // order.
    for (std::uint32_t index = 1; index <= 3; ++index) {
        ASSERT_EQ(FSGetVolumeInfo(0, index, &numbers[index - 1], 0, nullptr, &name), kVolumeNoErr);
        EXPECT_EQ(name.unicode[0], u"ALB"[index - 1]);
        // The second sheet carries REM LOCKED, so its eject is refused and the volume stays.
        VolumeStatus expected = index == 2 ? kVolumeBusy : kVolumeNoErr;
        EXPECT_EQ(FSEjectVolumeSync(numbers[index - 1], 0), expected) << index;
    }
    // Index 4 is the first past the end, because the look still holds three volumes after two
    // ejects.
    EXPECT_EQ(FSGetVolumeInfo(0, 4, &numbers[0], 0, nullptr, nullptr), kVolumeNotFound);

    // Index 1 takes a new look. The setting still lists all three sheets, yet the two ejected ones
    // stay away.
    std::vector<Seen> left = scan();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, u"L");
    EXPECT_EQ(left[0].number, numbers[1]);
    EXPECT_EQ(FSEjectVolumeSync(numbers[0], 0), kVolumeNotFound) << "a has gone";

    // No scan follows the rewrite, so the eject has to consult the sheet as it is now, and the
    // number from the last scan must still hold.
    write("locked.cue", sheet("TITLE L\n", {"AUDIO"}));  // the lock lifted since the scan
    EXPECT_EQ(FSEjectVolumeSync(left[0].number, 0), kVolumeNoErr);
    EXPECT_TRUE(scan().empty());
}

TEST_F(VolumeScan, CallsOutsideTheContract) {
    std::string a = write("a.cue", sheet("", {"AUDIO"}));
    attach({a});
    std::vector<Seen> seen = scan();
    ASSERT_EQ(seen.size(), 1u);
    VolumeRefNum number = 0;
    EXPECT_EQ(FSGetVolumeInfo(0, 0, &number, 0, nullptr, nullptr), kVolumeParamErr);
    // A volume is asked for by index with a reference number of 0; giving both is refused, even
    // though each is valid alone.
    EXPECT_EQ(FSGetVolumeInfo(seen[0].number, 1, &number, 0, nullptr, nullptr), kVolumeParamErr);
    EXPECT_EQ(FSGetVolumeInfo(0, 1000, &number, 0, nullptr, nullptr), kVolumeNotFound);
    // The number is valid, so the refusal comes from the second argument, which must be 0.
    EXPECT_EQ(FSEjectVolumeSync(seen[0].number, 1), kVolumeParamErr);
    EXPECT_EQ(FSEjectVolumeSync(1, 0), kVolumeNotFound);
    EXPECT_EQ(FSEjectVolumeSync(0, 0), kVolumeNotFound);
    // Without the file-system selector the items are left as they were.
    VolumeFileSystemInfo info{7, 7};
    // The selector is 0, so info keeps the 7 it was filled with although a pointer to it is
    // passed.
    ASSERT_EQ(FSGetVolumeInfo(0, 1, &number, 0, &info, nullptr), kVolumeNoErr);
    EXPECT_EQ(info.filesystemID, 7);
    EXPECT_EQ(scan().size(), 1u) << "nothing was ejected";
}

TEST_F(VolumeScan, LongNamesAreCutAt255UnitsNeverInsideAPair) {
    std::string clef = "\xF0\x9D\x84\x9E";  // two UTF-16 units
    std::string longName =
        write("long.cue", sheet("TITLE \"" + std::string(300, 'x') + "\"\n", {"AUDIO"}));
    // 254 units plus a pair make 256. Cutting at 255 would leave half the pair, so the whole
    // character goes and 254 units remain.
    std::string pairAtEdge =
        write("edge.cue", sheet("TITLE \"" + std::string(254, 'y') + clef + "\"\n", {"AUDIO"}));
    // 253 units plus a pair make exactly 255, so nothing is cut.
    std::string pairInside =
        write("inside.cue", sheet("TITLE \"" + std::string(253, 'z') + clef + "\"\n", {"AUDIO"}));
    attach({longName, pairAtEdge, pairInside});
    std::vector<Seen> seen = scan();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, std::u16string(255, u'x'));
    EXPECT_EQ(seen[1].name, std::u16string(254, u'y'));
    EXPECT_EQ(seen[2].name, std::u16string(253, u'z') + u"\U0001D11E");
}

}  // namespace
