// What the libburn device can show without a drive: the scan, the audio session built from
// a layout, the source that feeds libburn from a producer, and the mapping of libburn's
// answers to the disc service's.
#include <gtest/gtest.h>
#include <libburn/libburn.h>

#include <cstdlib>
#include <vector>

#include "DiscTracks.h"
#include "disc/Device.h"
#include "disc/Keys.h"
#include "disc/Libburn.h"
#include "disc/LibburnDisc.h"
#include "disc/LibburnMapping.h"
#include "disc/LibburnRecording.h"
#include "disc/LibburnSource.h"
#include "foundation/Text.h"

using namespace burn;
using namespace platform::disc;
namespace lb = platform::disc::libburn;

namespace {

// Answers each request with bytes that tell where they came from, and records the requests.
class CountingProducer : public TrackProducer {
public:
    explicit CountingProducer(std::uint8_t mark, bool fail = false) : mark_(mark), fail_(fail) {}
    std::uint32_t produceDataForTrack(Track&, std::uint8_t* buffer, std::uint32_t length,
                                      std::uint64_t address, std::uint32_t blockSize,
                                      std::uint32_t*) override {
        // Recorded before the failure check, so a request that is refused still shows up.
        requests.push_back({length, address, blockSize});
        if (fail_) return 0;
        for (std::uint32_t i = 0; i < length; ++i) buffer[i] = mark_;
        return length;
    }
    struct Request {
        std::uint32_t length;
        std::uint64_t address;
        std::uint32_t blockSize;
    };
    std::vector<Request> requests;

private:
    std::uint8_t mark_;
    bool fail_;
};

}  // namespace

TEST(Libburn, ScanFindsOnlyAddressableDrives) {
    ASSERT_TRUE(lb::started());
    auto lock = lb::lockLibrary();
    auto drives = lb::scan();
    ASSERT_TRUE(drives) << "no drive of libburn's is grabbed, so it scans";
    // On a machine without drives the list is empty and this loop checks nothing; the scan itself
    // must still succeed.
    for (const lb::ScannedDrive& drive : *drives) EXPECT_FALSE(drive.address.empty());
}

TEST(Libburn, WithoutRecorderTheDeviceListIsLibburnsDrives) {
    // A value inherited from the environment could put an image recorder into the list, and the
    // counts below would no longer agree.
    unsetenv("MELOTRAX_IMAGE_RECORDER");
    std::size_t drives;
    {
        // The inner block gives the library lock back before Device::devices() is called, so this
        // thread does not hold it during that call.
        auto lock = lb::lockLibrary();
        drives = lb::scan().value().size();
    }
    EXPECT_EQ(Device::devices().size(), drives);
}

TEST(Libburn, LayoutBecomesOneSessionOfAudioTracks) {
    ASSERT_TRUE(lb::started());
    std::vector<TrackRef> layout = {audioTrack(std::make_shared<CountingProducer>(1), 100),
                                    audioTrack(std::make_shared<CountingProducer>(2), 4500),
                                    audioTrack(std::make_shared<CountingProducer>(3), 1)};
    // Kept alive through the whole test, because the session and track pointers read below belong
    // to it.
    lb::LibburnDisc disc(layout);
    ASSERT_NE(disc.get(), nullptr);
    int sessionCount = 0;
    burn_session** sessions = burn_disc_get_sessions(disc.get(), &sessionCount);
    ASSERT_EQ(sessionCount, 1);
    int trackCount = 0;
    burn_track** tracks = burn_session_get_tracks(sessions[0], &trackCount);
    ASSERT_EQ(trackCount, 3);
    const int expectedSectors[] = {100, 4500, 1};
    for (int i = 0; i < trackCount; ++i) {
        // The mode is a set of bits, so only the audio bit is compared and others may be set
        // beside it.
        EXPECT_EQ(burn_track_get_mode(tracks[i]) & BURN_AUDIO, BURN_AUDIO) << i;
        EXPECT_EQ(burn_track_get_sectors(tracks[i]), expectedSectors[i]) << i;
    }
    // The disc total is the plain sum, 100 + 4500 + 1; no sectors are added for gaps or padding.
    EXPECT_EQ(burn_disc_get_sectors(disc.get()), 4601);
}

TEST(Libburn, SourceAsksTheProducerSectorBySectorUpToTheTrackLength) {
    auto producer = std::make_shared<CountingProducer>(7);
    // The source is a C structure of function pointers, so each call below passes the source
    // itself as the first argument. The track has two blocks, which makes 4704 bytes.
    burn_source* source = lb::newProducerSource(audioTrack(producer, 2));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->get_size(source), 2 * 2352);
    std::vector<unsigned char> sector(2352);
    EXPECT_EQ(source->read_xt(source, sector.data(), 2352), 2352);
    EXPECT_EQ(sector[0], 7);
    EXPECT_EQ(source->read_xt(source, sector.data(), 2352), 2352);
    // Zero means the regular end of the data, while a failure is reported as -1.
    EXPECT_EQ(source->read_xt(source, sector.data(), 2352), 0) << "the end of the track";
    // The third read must not reach the producer: after two requests the source knows from the
    // track length that it is finished. The address is the byte offset in the track, 2352 for its
    // second sector.
    ASSERT_EQ(producer->requests.size(), 2u);
    EXPECT_EQ(producer->requests[1].address, 2352u);
    EXPECT_EQ(producer->requests[1].blockSize, 2352u);
    // Gives up the test's reference to the source, which libburn counts.
    burn_source_free(source);
}

TEST(Libburn, AProducerThatGivesNothingFailsTheRead) {
    auto producer = std::make_shared<CountingProducer>(0, true);
    burn_source* source = lb::newProducerSource(audioTrack(producer, 1));
    std::vector<unsigned char> sector(2352);
    // The producer's 0 has to become -1 here. Passed on unchanged, it would read as the end of the
    // track, and a broken track would look complete.
    EXPECT_EQ(source->read_xt(source, sector.data(), 2352), -1);
    burn_source_free(source);
}

struct StateCase {
    int driveStatus;
    // Only a view, so the text must outlive the test cases; the state constants do.
    std::u16string_view state;
};

// GoogleTest finds this function through the type of its argument and uses it to name the
// parameter in messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << "drive status " << c.driveStatus;
}

class LibburnDriveStates : public testing::TestWithParam<StateCase> {};

TEST_P(LibburnDriveStates, MapToBurnStates) {
    EXPECT_EQ(lb::burnStateFor(GetParam().driveStatus), GetParam().state);
}

// Several libburn statuses share one state: spawning and grabbing are both preparation, and the
// lead-out counts as closing the session, just like the closing itself.
INSTANTIATE_TEST_SUITE_P(
    Libburn, LibburnDriveStates,
    testing::Values(StateCase{BURN_DRIVE_SPAWNING, DRStatusStatePreparing},
                    StateCase{BURN_DRIVE_GRABBING, DRStatusStatePreparing},
                    StateCase{BURN_DRIVE_WRITING_LEADIN, DRStatusStateSessionOpen},
                    StateCase{BURN_DRIVE_WRITING_PREGAP, DRStatusStateTrackOpen},
                    StateCase{BURN_DRIVE_WRITING, DRStatusStateTrackWrite},
                    StateCase{BURN_DRIVE_WRITING_SYNC, DRStatusStateTrackWrite},
                    StateCase{BURN_DRIVE_CLOSING_TRACK, DRStatusStateTrackClose},
                    StateCase{BURN_DRIVE_WRITING_LEADOUT, DRStatusStateSessionClose},
                    StateCase{BURN_DRIVE_CLOSING_SESSION, DRStatusStateSessionClose}));

TEST(Libburn, DiscStatesMapToMediaStates) {
    EXPECT_EQ(lb::mediaStateFor(BURN_DISC_EMPTY), DRDeviceMediaStateNone);
    EXPECT_EQ(lb::mediaStateFor(BURN_DISC_UNREADY), DRDeviceMediaStateInTransition);
    // Any disc that lies in the drive counts as present, even a full or an unsuitable one.
    for (int present :
         {BURN_DISC_BLANK, BURN_DISC_APPENDABLE, BURN_DISC_FULL, BURN_DISC_UNSUITABLE}) {
        EXPECT_EQ(lb::mediaStateFor(present), DRDeviceMediaStateMediaPresent) << present;
    }
    EXPECT_FALSE(lb::mediaStateFor(BURN_DISC_UNGRABBED)) << "unknown, so absent";
}

TEST(Libburn, ProfilesMapToMediaTypes) {
    // These are the profile numbers that MMC drives report. One that is not known maps to the
    // unknown type instead of failing.
    EXPECT_EQ(lb::mediaTypeForProfile(0x09), DRDeviceMediaTypeCDR);
    EXPECT_EQ(lb::mediaTypeForProfile(0x0a), DRDeviceMediaTypeCDRW);
    EXPECT_EQ(lb::mediaTypeForProfile(0x08), DRDeviceMediaTypeCDROM);
    EXPECT_EQ(lb::mediaTypeForProfile(0x11), DRDeviceMediaTypeDVDR);
    EXPECT_EQ(lb::mediaTypeForProfile(0xffff), DRDeviceMediaTypeUnknown);
}

TEST(Libburn, SpeedsAreTheLoadedProfilesWriteSpeedsInKilobytesOnce) {
    burn_speed_descriptor d[5] = {};
    // Pairs of profile and write speed. The 11080 belongs to another profile, the second 1764 is a
    // duplicate and the 0 is no speed, so 1764 and 7056 remain, in the order of the list.
    int speeds[5][2] = {{0x09, 1764}, {0x09, 7056}, {0x1b, 11080}, {0x09, 1764}, {0x09, 0}};
    for (int i = 0; i < 5; ++i) {
        d[i].profile_loaded = speeds[i][0];
        d[i].write_speed = speeds[i][1];
        // The descriptors form a linked list, which ends at the null of the fifth.
        d[i].next = i < 4 ? &d[i + 1] : nullptr;
    }
    platform::ValueList list = lb::writeSpeedsFor(d, 0x09);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number(), 1764.0);
    EXPECT_EQ(list[1].number(), 7056.0);
    // A drive without any descriptors gives an empty list.
    EXPECT_TRUE(lb::writeSpeedsFor(nullptr, 0x09).empty());
}

TEST(Libburn, InquiryTextLosesItsPadding) {
    // The field has a fixed width and no terminating zero, so the length must be passed along.
    // Padding with spaces and, in the product below, with zeros is cut off in the same way.
    char vendor[8] = {'A', 'C', 'M', 'E', ' ', ' ', ' ', ' '};
    EXPECT_EQ(lb::inquiryText(vendor, sizeof vendor), u"ACME");
    char product[16] = "CDRW";
    EXPECT_EQ(lb::inquiryText(product, sizeof product), u"CDRW");
}

namespace {

// Reads the status directly after construction, without polling, so the failures tested with it
// must already be recorded when the constructor returns. Without an error the text after the colon
// is empty.
std::string recordingOutcome(const std::string& address, std::vector<TrackRef> layout) {
    lb::ScannedDrive drive;
    drive.address = address;
    lb::LibburnRecording recording(drive, std::move(layout), BurnSettings{});
    platform::Dictionary status = recording.status();
    std::string state = platform::toUtf8(status.string(DRStatusStateKey).value_or(u""));
    const platform::Dictionary* error = status.dictionary(DRErrorStatusKey);
    return state + ": " +
           (error ? platform::toUtf8(error->string(DRErrorStatusErrorStringKey).value_or(u""))
                  : "");
}

}  // namespace

TEST(LibburnRecording, ADriveThatCannotBeOpenedFailsWithLibburnsText) {
    std::string outcome = recordingOutcome("/dev/no-such-burner",
                                           {audioTrack(std::make_shared<CountingProducer>(1), 10)});
    // rfind from position 0 tests for a prefix; what follows it comes from libburn and may vary.
    EXPECT_EQ(
        outcome.rfind("DRStatusStateFailed: The drive /dev/no-such-burner cannot be opened", 0), 0u)
        << outcome;
}

TEST(LibburnRecording, AFileDriveRefusesAnAudioSessionBeforeAnyData) {
    // The stdio: prefix makes libburn treat a plain file as a drive, which can be opened but takes
    // no audio. This reaches the session check without any hardware.
    std::string path = testing::TempDir() + "libburn-pseudo-drive";
    auto producer = std::make_shared<CountingProducer>(1);
    std::string outcome = recordingOutcome("stdio:" + path, {audioTrack(producer, 10)});
    EXPECT_EQ(outcome.rfind("DRStatusStateFailed: The drive cannot write this session: ", 0), 0u)
        << outcome;
    EXPECT_NE(outcome.find("audio"), std::string::npos) << outcome;
    // The session is refused before the producer is asked for a single byte.
    EXPECT_TRUE(producer->requests.empty());
    std::remove(path.c_str());
}

TEST(LibburnRecording, AnEmptyLayoutIsRefused) {
    // The drive does not exist either, yet the text names the layout, so the layout is checked
    // before the drive is opened.
    EXPECT_EQ(recordingOutcome("/dev/no-such-burner", {}),
              "DRStatusStateFailed: The layout holds no tracks.");
}
