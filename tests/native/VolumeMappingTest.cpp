// How the sources map to volumes: discs that libcdio's own image drivers read (as a
// drive's disc would be read), and audio-CD mounts as GIO's volume monitor describes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "VolumeFixtures.h"
#include "volumes/CddaMounts.h"
#include "volumes/CdioDrives.h"
#include "volumes/GioMounts.h"
#include "volumes/VolumeOrder.h"
#include "volumes/Volumes.h"

using platform::volumes::cddaVolume;
using platform::volumes::discVolume;
using platform::volumes::inIndexOrder;
using platform::volumes::MountDescription;
using platform::volumes::MountedVolume;
using platform::volumes::VolumeSource;

namespace {

class DiscMapping : public VolumeFiles {
protected:
    // libcdio's CUE driver takes the image beside the sheet, by the sheet's base name.
    std::string disc(const std::string& base, const std::string& sheetText, int sectors = 600) {
        write(base + ".bin", std::string(std::size_t(sectors) * 2352, '\0'));
        return write(base + ".cue", sheetText);
    }
};

TEST_F(DiscMapping, DiscsWithAudioTracksAreAudioCDs) {
    struct Case {
        const char* what;
        std::string sheetText;
        std::optional<std::u16string> name;  // missing: not an audio CD
    } cases[] = {
        // CD-TEXT is ISO 8859-1 on the disc; libcdio hands it over as UTF-8.
        {"CD-DA with a CD-TEXT album title", sheet("TITLE \"Caf\xE9 Noir\"\n", {"AUDIO", "AUDIO"}),
         u"Caf\u00E9 Noir"},
        {"CD-DA without CD-TEXT", sheet("", {"AUDIO", "AUDIO", "AUDIO"}), u"Audio CD"},
        {"CD-TEXT with a performer but no title", sheet("PERFORMER \"Band\"\n", {"AUDIO"}),
         u"Audio CD"},
        {"mixed mode: data track first, then audio",
         sheet("TITLE \"Mixed\"\n", {"MODE1/2352", "AUDIO"}), u"Mixed"},
        {"data only", sheet("TITLE \"Files\"\n", {"MODE1/2352"}), std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = disc("disc" + std::to_string(n++), c.sheetText);
        std::optional<MountedVolume> volume = discVolume(path);
        ASSERT_EQ(volume.has_value(), c.name.has_value());
        if (!volume) continue;
        EXPECT_EQ(volume->name, *c.name);
        EXPECT_EQ(volume->filesystemID, kAudioCDFileSystemID);
        EXPECT_EQ(volume->source, VolumeSource::Drive);
        EXPECT_EQ(volume->target, std::filesystem::canonical(path).string());
        EXPECT_EQ(volume->device, volume->target);
    }
}

// A Nero image as libcdio's NRG driver reads it: the sectors, then chunks (CD-TEXT packs
// as a drive delivers them, one ETN2 entry per track, sessions, end), then the footer.
class NrgImage {
public:
    enum Mode : std::uint32_t { Mode1 = 0, Audio = 7 };

    void addTrack(Mode mode, std::uint32_t sectors) {
        std::uint32_t blockSize = mode == Audio ? 2352 : 2048;
        // The driver wants each start to be its first sector times the track's block size.
        if (!tracks_.empty()) {
            ASSERT_EQ(bytes_ % blockSize, 0u);
        }
        tracks_.push_back(
            {bytes_, std::uint64_t(sectors) * blockSize, mode, std::uint32_t(bytes_ / blockSize)});
        bytes_ += std::uint64_t(sectors) * blockSize;
    }

    // The disc's title in ISO 8859-1, as CD-TEXT carries it.
    void setAlbumTitle(std::string latin1) { title_ = std::move(latin1); }

    std::string bytes() const {
        std::string out(bytes_, '\0');
        std::uint64_t chunks = out.size();
        if (!title_.empty()) chunk(out, "CDTX", cdText());
        std::string entries;
        for (const Track& t : tracks_) {
            be(entries, t.start, 8);
            be(entries, t.length, 8);
            be(entries, t.mode, 4);
            be(entries, t.firstSector, 4);
            be(entries, 0, 8);
        }
        chunk(out, "ETN2", entries);
        std::string sessions;
        be(sessions, 1, 4);
        chunk(out, "SINF", sessions);
        chunk(out, "END!", "");
        out += "NER5";
        be(out, chunks, 8);
        return out;
    }

private:
    struct Track {
        std::uint64_t start, length;
        std::uint32_t mode, firstSector;
    };

    static void be(std::string& out, std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    static void chunk(std::string& out, const char* id, const std::string& data) {
        out += id;
        be(out, data.size(), 4);
        out += data;
    }
    static std::string pack(std::uint8_t type, std::uint8_t track, std::uint8_t sequence,
                            const std::string& text12) {
        std::string p{char(type), char(track), char(sequence), '\0'};
        p += text12;
        p.resize(16, '\0');
        return p + std::string(2, '\0');  // CRC, not checked by the reader
    }
    // Title packs for the disc (track 0), then the three block-size packs.
    std::string cdText() const {
        std::string text = title_ + '\0';
        std::string packs;
        std::uint8_t sequence = 0;
        for (std::size_t at = 0; at < text.size(); at += 12) {
            packs += pack(0x80, 0, sequence++, text.substr(at, 12));
        }
        std::uint8_t titlePacks = sequence;
        std::string size0(12, '\0');
        size0[0] = 0x00;  // ISO 8859-1
        size0[1] = 1;
        size0[2] = static_cast<char>(tracks_.size());
        size0[4] = static_cast<char>(titlePacks);  // packs of type 0x80
        std::string size1(12, '\0');
        size1[7] = 3;                                  // packs of type 0x8F
        size1[8] = static_cast<char>(titlePacks + 2);  // last sequence number of block 0
        std::string size2(12, '\0');
        size2[4] = 0x09;  // English
        packs += pack(0x8F, 0, sequence++, size0);
        packs += pack(0x8F, 1, sequence++, size1);
        packs += pack(0x8F, 2, sequence++, size2);
        return packs;
    }

    std::vector<Track> tracks_;
    std::uint64_t bytes_ = 0;
    std::string title_;
};

TEST_F(DiscMapping, NeroImagesWithCDTextAsADriveReadsIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<NrgImage::Mode, std::uint32_t>> tracks;
        std::string title;
        std::optional<std::u16string> name;
    } cases[] = {
        {"CD-DA with CD-TEXT",
         {{NrgImage::Audio, 300}, {NrgImage::Audio, 300}},
         "Caf\xE9 au lait, long enough for two packs",
         u"Caf\u00E9 au lait, long enough for two packs"},
        {"CD-DA without CD-TEXT", {{NrgImage::Audio, 300}}, "", u"Audio CD"},
        {"mixed mode", {{NrgImage::Mode1, 147}, {NrgImage::Audio, 300}}, "Mixed", u"Mixed"},
        {"data only", {{NrgImage::Mode1, 300}}, "Files", std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NrgImage image;
        for (auto [mode, sectors] : c.tracks) image.addTrack(mode, sectors);
        image.setAlbumTitle(c.title);
        std::string path = write("nero" + std::to_string(n++) + ".nrg", image.bytes());
        std::optional<MountedVolume> volume = discVolume(path);
        ASSERT_EQ(volume.has_value(), c.name.has_value());
        if (!volume) continue;
        EXPECT_EQ(volume->name, *c.name);
        EXPECT_EQ(volume->filesystemID, kAudioCDFileSystemID);
    }
}

TEST_F(DiscMapping, NoDiscNoVolume) {
    EXPECT_FALSE(discVolume((dir_ / "absent.cue").string()));
    std::string sheetOnly = write("lonely.cue", sheet("", {"AUDIO"}));  // no image beside it
    EXPECT_FALSE(discVolume(sheetOnly));
}

TEST_F(DiscMapping, AnotherDiscInTheSameDriveIsAnotherVolume) {
    std::string path = disc("same", sheet("", {"AUDIO", "AUDIO"}));
    std::optional<MountedVolume> first = discVolume(path);
    std::optional<MountedVolume> again = discVolume(path);
    disc("same", sheet("", {"AUDIO", "AUDIO", "AUDIO"}), 900);
    std::optional<MountedVolume> other = discVolume(path);
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->key, again->key);
    EXPECT_NE(first->key, other->key);
}

TEST(CddaMapping, AudioCDMountsAsTheMonitorDescribesThem) {
    struct Case {
        MountDescription mount;
        std::optional<std::u16string> name;
        std::string device;
    } cases[] = {
        {{"Kind of Blue", "cdda://sr0/", ""}, u"Kind of Blue", "/dev/sr0"},
        {{"Audio Disc", "cdda://sr1/", "/dev/sr1"}, u"Audio Disc", "/dev/sr1"},
        {{"Its volume knows", "cdda://sr0/", "/dev/cdrom"}, u"Its volume knows", "/dev/cdrom"},
        {{"", "CDDA://sr0", ""}, u"Audio CD", "/dev/sr0"},
        {{"\xC3\x89t\xC3\xA9 \xF0\x9D\x84\x9E", "cdda://sr0/", ""},
         u"\u00C9t\u00E9 \U0001D11E",
         "/dev/sr0"},
        {{"Odd host", "cdda://..%2Fetc/", ""}, u"Odd host", ""},
        {{"Odd host", "cdda://../", ""}, u"Odd host", ""},
        {{"USB stick", "file:///media/stick", "/dev/sdb1"}, std::nullopt, ""},
        {{"Share", "smb://server/share/", ""}, std::nullopt, ""},
        {{"Data disc", "file:///media/cdrom", "/dev/sr0"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount.rootUri + " " + c.mount.name);
        std::optional<MountedVolume> volume = cddaVolume(c.mount);
        ASSERT_EQ(volume.has_value(), c.name.has_value());
        if (!volume) continue;
        EXPECT_EQ(volume->name, *c.name);
        EXPECT_EQ(volume->device, c.device);
        EXPECT_EQ(volume->source, VolumeSource::Mount);
        EXPECT_EQ(volume->target, c.mount.rootUri) << "ejected by its root";
        EXPECT_EQ(volume->filesystemID, kAudioCDFileSystemID);
    }
    // Two mounts, two volumes.
    EXPECT_NE(cddaVolume({"a", "cdda://sr0/", ""})->key, cddaVolume({"a", "cdda://sr1/", ""})->key);
}

// The real monitor of this machine, which shows no audio-CD mount: every look and every
// eject runs on the service's own GLib context, again and again.
TEST(GioMonitor, AMountThatIsNotShownIsNotEjected) {
    for (int round = 0; round < 3; ++round) {
        for (const MountDescription& mount : platform::volumes::gioMounts()) {
            EXPECT_FALSE(mount.rootUri.empty()) << mount.name;
        }
        EXPECT_EQ(platform::volumes::ejectGioMount("cdda://no-such-drive/"), kVolumeNotFound);
    }
}

class VolumeOrder : public VolumeFiles {};

// Drives first, then mounts, then images; the mount of a disc whose drive is listed is
// the same disc and is left out, also when it names the drive through a link.
TEST_F(VolumeOrder, DrivesMountsImagesEachDiscOnce) {
    std::string sr0 = write("sr0", "");
    std::filesystem::create_symlink(sr0, dir_ / "cdrom");
    MountedVolume drive;
    drive.source = VolumeSource::Drive;
    drive.device = std::filesystem::canonical(sr0).string();
    drive.key = "drive";
    MountedVolume image;
    image.source = VolumeSource::Image;
    image.key = "image";
    std::vector<MountDescription> mounts = {
        {"Same disc through a link", "cdda://sr0/", (dir_ / "cdrom").string()},
        {"Same disc by its device", "cdda://x/", sr0},
        {"Not a CD", "file:///media/stick", ""},
        {"Another drive", "cdda://sr9/", ""},
    };
    std::vector<MountedVolume> volumes = inIndexOrder({drive}, mounts, {image});
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].key, "drive");
    EXPECT_EQ(volumes[1].name, u"Another drive");
    EXPECT_EQ(volumes[2].key, "image");
    // Without the drive its mount stands for the disc.
    EXPECT_EQ(inIndexOrder({}, mounts, {}).size(), 3u);
}

}  // namespace
