// The disc-image recorder on its own: what it asks the producers for, what lands in the
// image and the sheet, and how it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "DiscTracks.h"
#include "disc/Burn.h"
#include "disc/CueSheet.h"
#include "disc/ImageRecorder.h"
#include "disc/Keys.h"
#include "foundation/Text.h"

using namespace platform::disc;
namespace fs = std::filesystem;

namespace {

// Fills every answer with one byte value, so the image itself shows which track each byte came
// from. The length and address of each request are kept for the tests to read once the burn has
// ended.
class MarkProducer : public TrackProducer {
public:
    // failAtRequest counts from 0; the default of -1 matches no request, so the producer then
    // never fails.
    explicit MarkProducer(std::uint8_t mark, int failAtRequest = -1)
        : mark_(mark), failAt_(failAtRequest) {}
    std::uint32_t produceDataForTrack(Track&, std::uint8_t* buffer, std::uint32_t length,
                                      std::uint64_t address, std::uint32_t,
                                      std::uint32_t*) override {
        lengths.push_back(length);
        addresses.push_back(address);
        // The request is already recorded here, so size minus one is its own index, and a failed
        // request still counts in lengths.
        if (static_cast<int>(lengths.size()) - 1 == failAt_) return 0;
        std::fill(buffer, buffer + length, mark_);
        return length;
    }
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint64_t> addresses;

private:
    std::uint8_t mark_;
    int failAt_;
};

std::string stateOf(const Burn& burn) {
    return platform::toUtf8(burn.status().string(DRStatusStateKey).value_or(u""));
}

// Polls until done or failed; the state reached.
std::string waitForEnd(const Burn& burn) {
    // 1000 rounds of 10 ms bound the wait to about ten seconds, so a burn that hangs fails its
    // test instead of blocking the program.
    for (int i = 0; i < 1000; ++i) {
        std::string state = stateOf(burn);
        if (state == "DRStatusStateDone" || state == "DRStatusStateFailed") return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "timed out";
}

std::string errorOf(const Burn& burn) {
    // Kept in a local because the error pointer below refers into this dictionary.
    auto status = burn.status();
    const platform::Dictionary* error = status.dictionary(DRErrorStatusKey);
    return error ? platform::toUtf8(error->string(DRErrorStatusErrorStringKey).value_or(u"")) : "";
}

// A speed of 0 is used by the tests that should not be slowed down; a positive one paces the burn.
platform::Dictionary properties(double speed, bool testing) {
    platform::Dictionary p;
    p.set(DRBurnRequestedSpeedKey, platform::Value::real(speed));
    p.set(DRBurnTestingKey, platform::Value::boolean(testing));
    return p;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImageRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together give each test a folder of its own, so the checks for
        // an empty folder see only what that test left.
        dir = fs::temp_directory_path() /
              ("image-recorder-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        recorder = std::make_shared<ImageRecorder>((dir / "disc.cue").string());
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::shared_ptr<ImageRecorder> recorder;
};

}  // namespace

TEST_F(ImageRecorderTest, PullsEachTrackInOrderAndWritesImageAndSheet) {
    // Three lengths around the request size of ten blocks: one above it, one below it and one
    // equal to it.
    auto a = std::make_shared<MarkProducer>(1), b = std::make_shared<MarkProducer>(2),
         c = std::make_shared<MarkProducer>(3);
    auto burn = Burn::burnForDevice(recorder);
    burn->setProperties(properties(0, false));
    burn->writeLayout({audioTrack(a, 12), audioTrack(b, 5), audioTrack(c, 10)});
    ASSERT_EQ(waitForEnd(*burn), "DRStatusStateDone") << errorOf(*burn);

    // A request covers at most ten blocks of 2352 bytes, so 12 blocks are asked for as 23520 and
    // then 4704 bytes. Requests stop at the end of a track: the five blocks of b make one request
    // of 11760, not filled up from c.
    EXPECT_EQ(a->lengths, (std::vector<std::uint32_t>{23520, 4704}));
    EXPECT_EQ(a->addresses, (std::vector<std::uint64_t>{0, 23520}));
    EXPECT_EQ(b->lengths, (std::vector<std::uint32_t>{11760}));
    EXPECT_EQ(c->lengths, (std::vector<std::uint32_t>{23520}));

    std::string image = fileText(dir / "disc.bin");
    ASSERT_EQ(image.size(), 27u * 2352);
    // The first byte other than 1 must lie right after 12 blocks, and the first other than 2 after
    // 12 + 5 = 17. npos in the last check means that everything up to the end is 3.
    EXPECT_EQ(image.find_first_not_of('\1'), 12u * 2352);
    EXPECT_EQ(image.find_first_not_of('\2', 12 * 2352), 17u * 2352);
    EXPECT_EQ(image.find_first_not_of('\3', 17 * 2352), std::string::npos);
    // The INDEX times are positions in the image file in frames, here 12 and 17. The pregap of the
    // first track is only declared in the sheet; the file size above has no blocks for it.
    EXPECT_EQ(fileText(dir / "disc.cue"),
              "FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:00:12\n"
              "  TRACK 03 AUDIO\n    INDEX 01 00:00:17\n");
    // The data is gathered under the .part name, which must be gone once the image is complete.
    EXPECT_FALSE(fs::exists(dir / "disc.bin.part"));
}

TEST_F(ImageRecorderTest, TestWriteAsksForEverythingAndWritesNothing) {
    auto a = std::make_shared<MarkProducer>(1);
    auto burn = Burn::burnForDevice(recorder);
    burn->setProperties(properties(0, true));
    burn->writeLayout({audioTrack(a, 25)});
    ASSERT_EQ(waitForEnd(*burn), "DRStatusStateDone");
    // 25 blocks are asked for as 10, 10 and 5, just as in a real write.
    EXPECT_EQ(a->lengths.size(), 3u);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ImageRecorderTest, AProducerGivingNothingFailsTheBurnAndLeavesNoImage) {
    // The second producer gives its first ten blocks and fails at its second request, so the burn
    // breaks off after data of both tracks was delivered.
    auto a = std::make_shared<MarkProducer>(1), b = std::make_shared<MarkProducer>(2, 1);
    auto burn = Burn::burnForDevice(recorder);
    burn->writeLayout({audioTrack(a, 3), audioTrack(b, 30)});
    ASSERT_EQ(waitForEnd(*burn), "DRStatusStateFailed");
    // Tracks are counted from 1 in the text, and 23520 is the size of the request that failed.
    EXPECT_EQ(errorOf(*burn), "The producer of track 2 gave 0 of 23520 bytes.");
    EXPECT_EQ(b->lengths.size(), 2u) << "nothing asked after the failure";
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ImageRecorderTest, AnAbortEndsDoneWithoutImage) {
    auto a = std::make_shared<MarkProducer>(1);
    auto burn = Burn::burnForDevice(recorder);
    // At 75 blocks of 2352 bytes a second, 750 blocks would take ten seconds and 75 requests. The
    // pacing gives the abort time to arrive; an unpaced burn might be over before it.
    burn->setProperties(properties(176.4, false));  // one second of audio takes a second
    burn->writeLayout({audioTrack(a, 750)});
    burn->abort();
    // An aborted burn ends in the same state as a finished one, so only the few requests and the
    // empty folder tell them apart.
    ASSERT_EQ(waitForEnd(*burn), "DRStatusStateDone");
    EXPECT_LT(a->lengths.size(), 75u);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ImageRecorderTest, RefusalsEndInTheFailedStateWithTheirText) {
    struct Case {
        std::string cuePath;
        std::vector<std::int64_t> blocks;
        bool ejected;
        std::string error;
    };
    // Each case has one reason for refusal. The quote matters because the sheet puts the file name
    // between quotes, and the track number in {10, 0} counts from 1. The last folder does not
    // exist, so creating the .part file fails and the system's own error text is appended.
    const Case cases[] = {
        {(dir / "disc.cue").string(), {}, false, "The layout holds no tracks."},
        {(dir / "disc.cue").string(), {10, 0}, false, "Track 2 holds no blocks."},
        {(dir / "disc.cue").string(), {10}, true, "No disc is loaded in the image recorder."},
        {(dir / "a\"b.cue").string(),
         {10},
         false,
         "The image name \"a\"b.bin\" cannot be written into a CUE sheet."},
        {"/nonexistent-folder/disc.cue",
         {10},
         false,
         "Could not create the disc image \"/nonexistent-folder/disc.bin.part\": No such file or "
         "directory"},
    };
    for (const Case& c : cases) {
        // A recorder for each case, so that the ejected disc of one does not carry over into the
        // next.
        auto device = std::make_shared<ImageRecorder>(c.cuePath);
        if (c.ejected) {
            ASSERT_TRUE(device->ejectMedia());
        }
        std::vector<TrackRef> layout;
        for (auto blocks : c.blocks)
            layout.push_back(audioTrack(std::make_shared<MarkProducer>(1), blocks));
        auto burn = Burn::burnForDevice(device);
        burn->writeLayout(layout);
        EXPECT_EQ(waitForEnd(*burn), "DRStatusStateFailed") << c.error;
        EXPECT_EQ(errorOf(*burn), c.error);
    }
    // Checked once after the loop: none of the refused burns may have left a file behind.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(CueSheet, BlockOffsetsAreMinutesSecondsFrames) {
    // A second has 75 frames and a minute 4500. 359849 is 79 * 4500 + 57 * 75 + 74, hence
    // 79:57:74.
    EXPECT_EQ(CueSheet::msf(0), "00:00:00");
    EXPECT_EQ(CueSheet::msf(74), "00:00:74");
    EXPECT_EQ(CueSheet::msf(75), "00:01:00");
    EXPECT_EQ(CueSheet::msf(4500), "01:00:00");
    EXPECT_EQ(CueSheet::msf(359849), "79:57:74");
}

TEST(ImageRecorder, TheImageLiesBesideTheSheet) {
    // An extension of the sheet is replaced; a path without one gets .bin appended.
    EXPECT_EQ(ImageRecorder::binPathFor("/tmp/disc.cue"), "/tmp/disc.bin");
    EXPECT_EQ(ImageRecorder::binPathFor("/tmp/disc"), "/tmp/disc.bin");
}
