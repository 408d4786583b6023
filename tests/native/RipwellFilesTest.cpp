// The file side of an import: the tag-header step and the extended audio file service.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Utility/CAAudioFileConverter.h"
#include "Utility/CAStreamBasicDescription.h"
#include "Utility/CAXException.h"
#include "afconvert.h"
#include "audio/AudioFile.h"
#include "audio/ExtAudioFile.h"
#include "src/Id3Prefix.h"

namespace {

namespace fs = std::filesystem;

// Runs the file operations of an import against real files and checks both the status returned and
// what is left on disk. Each test gets its own scratch directory, made before it and deleted after
// it. Inputs are either written byte by byte or generated by the ffmpeg command line tool, which
// must be on the path. They then go through the header step, the extended audio file calls or a
// whole conversion. Many of the tests are about refusals: the error code, the handle staying null,
// and existing files keeping their contents.
class RipwellFiles : public testing::Test {
protected:
    // The process id and test name keep runs in parallel from sharing a directory.
    void SetUp() override {
        mDir = fs::temp_directory_path() /
               ("ripwell-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is handed out. An existing file of that name is replaced.
    std::string Write(const std::string& name, const std::string& contents) {
        std::ofstream(mDir / name, std::ios::binary) << contents;
        return (mDir / name).string();
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // mismatch rather than an error.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Makes a 16-bit stereo tone, so a frame is 4 bytes. The single quotes carry the path through
    // the shell.
    std::string Tone(const std::string& name, int rate, double seconds) {
        std::string path = (mDir / name).string();
        std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=440:d=" +
                              std::to_string(seconds) + ":r=" + std::to_string(rate) +
                              " -ac 2 -c:a pcm_s16le '" + path + "'";
        // ASSERT cannot be used in a function that returns a value, so after a failed command the
        // path is still returned and the caller goes on.
        EXPECT_EQ(0, std::system(command.c_str()));
        return path;
    }

    fs::path mDir;
};

TEST_F(RipwellFiles, HeaderGoesInFrontInChunks) {
    std::string body(10000, 'b');
    std::string target = Write("song.aac", body);
    std::vector<std::uint8_t> header(9000);
    // The values wrap after 255, so index 256 holds 0 again. The zero bytes make sure the header
    // is copied by its length and not as a C string.
    for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(0, PrependHeader(target.c_str(), header.data(), header.size()));
    EXPECT_EQ(std::string(header.begin(), header.end()) + body, Read(target));
    // The new contents are built beside the target under this name, which must be gone after
    // success.
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(RipwellFiles, FailedReadLeavesNothing) {
    std::string target = (mDir / "missing.aac").string();
    const std::uint8_t header[] = {'I', 'D', '3'};
    // There is no body to read, so the step must fail without leaving a file that holds just the
    // header.
    EXPECT_NE(0, PrependHeader(target.c_str(), header, sizeof header));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(RipwellFiles, FailedWriteKeepsTheTarget) {
    std::string target = Write("song.aac", "audio");
    // A directory of that name blocks the write even for a user whom file permissions would not
    // stop.
    fs::create_directory(target + ".tmp");  // the temporary file cannot be made
    const std::uint8_t header[] = {'I', 'D', '3'};
    EXPECT_NE(0, PrependHeader(target.c_str(), header, sizeof header));
    EXPECT_EQ("audio", Read(target));
}

TEST_F(RipwellFiles, OpenRefusesWhatIsNotAudio) {
    FSRef ref;
    EXPECT_EQ(fnfErr, FSPathMakeRef((mDir / "none.wav").c_str(), &ref, nullptr));
    std::string text = Write("notes.wav", std::string(2000, 'x'));
    // Making the reference succeeds because the file exists; it is the open below that looks at
    // the contents and is not misled by the .wav name.
    ASSERT_EQ(noErr, FSPathMakeRef(text.c_str(), &ref, nullptr));
    ExtAudioFileRef file = nullptr;
    EXPECT_EQ(kAudioFileUnsupportedFileTypeError, ExtAudioFileOpen(&ref, &file));
    EXPECT_EQ(nullptr, file);
}

// A canonical 16-bit mono WAV header claiming the given rate, with a little data.
std::string WavClaimingRate(std::uint32_t rate) {
    // Writes the low byte first: le(436, 4) gives B4 01 00 00.
    auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // 400 bytes are 200 mono frames of 16 bits.
    std::string data(400, '\x10');
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus 400 of data. The byte rate is rate * 2, which
    // still fits 32 bits for the largest rate tested.
    return "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) +
           le(1, 2) + le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" +
           le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// Found by fuzzing: a rate of 1.1 GHz had the resampler build its filters for half a
// minute and 2 GB before it failed.
TEST_F(RipwellFiles, OpenRefusesRatesNoRecordingHas) {
    struct Case {
        std::uint32_t rate;
        OSStatus opened;
    };
    // 768000 is the highest rate accepted and 768001 the first refused, so the pair pins the limit
    // from both sides.
    for (Case c : {Case{44100, noErr}, Case{768000, noErr},
                   Case{768001, kAudioFileUnsupportedDataFormatError},
                   Case{1147186244, kAudioFileUnsupportedDataFormatError}}) {
        std::string path = Write("rate.wav", WavClaimingRate(c.rate));
        FSRef ref;
        ASSERT_EQ(noErr, FSPathMakeRef(path.c_str(), &ref, nullptr));
        ExtAudioFileRef file = nullptr;
        EXPECT_EQ(c.opened, ExtAudioFileOpen(&ref, &file)) << c.rate;
        // The handle must be null exactly when the open failed, since the next line disposes of
        // whatever is not null.
        EXPECT_EQ(c.opened != noErr, file == nullptr) << c.rate;
        if (file) ExtAudioFileDispose(file);
    }
}

// Found by fuzzing: MP3 frames that turn from stereo to mono part-way were converted with
// the stereo layout, reading a second channel the frame does not have.
TEST_F(RipwellFiles, AStreamChangingItsChannelsPartWayFailsTheRead) {
    std::string stereo = (mDir / "stereo.mp3").string(), mono = (mDir / "mono.mp3").string();
    std::string path = (mDir / "joined.mp3").string();
    // MP3 frames follow one another without a file-wide header, so joining the two files with cat
    // gives one stream that changes from two channels to one. The && chain makes a failure of any
    // step show in the exit status.
    std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=d=0.5 -ac 2 '" +
                       stereo +
                       "' && ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=d=0.5 -ac 1 '" +
                       mono + "' && cat '" + stereo + "' '" + mono + "' > '" + path + "'";
    ASSERT_EQ(0, std::system(make.c_str()));
    FSRef ref;
    ASSERT_EQ(noErr, FSPathMakeRef(path.c_str(), &ref, nullptr));
    ExtAudioFileRef file = nullptr;
    // The open must succeed, as the start of the file is ordinary stereo; the change can come to
    // light only while reading.
    ASSERT_EQ(noErr, ExtAudioFileOpen(&ref, &file));
    // Interleaved stereo of 16 bits: 2 channels of 2 bytes make 4 bytes per frame and, with one
    // frame per packet, 4 per packet.
    AudioStreamBasicDescription client{
        44100,
        kAudioFormatLinearPCM,
        kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsBigEndian,
        4,
        1,
        4,
        2,
        16,
        0};
    ASSERT_EQ(noErr, ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat,
                                             sizeof client, &client));
    std::vector<std::uint8_t> buffer(4096 * 4);
    SInt64 frames = 0;
    OSStatus status = noErr;
    // 100 reads of 4096 frames are far more than the second or so of sound in the file, so the
    // bound just stops a read that never ends.
    for (int i = 0; i < 100 && status == noErr; ++i) {
        AudioBufferList list{1, {{2, static_cast<UInt32>(buffer.size()), buffer.data()}}};
        UInt32 count = 4096;
        status = ExtAudioFileRead(file, &count, &list);
        // A clean end of file leaves status at noErr, and the check after the loop then fails: the
        // change must be reported, not passed over.
        if (status == noErr && count == 0) break;
        frames += count;
    }
    EXPECT_EQ(kExtAudioFileError_InvalidDataFormat, status);
    EXPECT_GT(frames, 0) << "the stereo part before the change was delivered";
    ExtAudioFileDispose(file);
}

TEST_F(RipwellFiles, NamesThatLookLikeProtocolsAreFiles) {
    std::string tone = Tone("tone.wav", 44100, 0.1);
    fs::path previous = fs::current_path();
    // The name has to be given relative to the directory, because an absolute path would start
    // with a slash and not with "concat:".
    fs::current_path(mDir);
    fs::rename(tone, mDir / "concat:tone.wav");  // as a protocol it would read "tone.wav"
    FSRef ref;
    ASSERT_EQ(noErr, FSPathMakeRef("concat:tone.wav", &ref, nullptr));
    ExtAudioFileRef file = nullptr;
    EXPECT_EQ(noErr, ExtAudioFileOpen(&ref, &file));
    if (file) ExtAudioFileDispose(file);
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow, and before TearDown deletes this one.
    fs::current_path(previous);
}

TEST_F(RipwellFiles, ReadingResamplesToTheClientRate) {
    std::string path = Tone("48k.wav", 48000, 1.0);
    FSRef ref;
    ASSERT_EQ(noErr, FSPathMakeRef(path.c_str(), &ref, nullptr));
    ExtAudioFileRef file = nullptr;
    ASSERT_EQ(noErr, ExtAudioFileOpen(&ref, &file));
    AudioStreamBasicDescription format{};
    // Goes in as the room available, so it is set again before each property of another type is
    // fetched.
    UInt32 size = sizeof format;
    ASSERT_EQ(noErr,
              ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &format));
    EXPECT_EQ(48000, format.mSampleRate);
    EXPECT_EQ(kAudioFormatLinearPCM, format.mFormatID);
    SInt64 length = 0;
    size = sizeof length;
    ASSERT_EQ(noErr, ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileLengthFrames, &size,
                                             &length));
    // One second at 48000 Hz, counted at the file's own rate and not the client's.
    EXPECT_EQ(48000, length);

    // The client format starts as the file's, so sample width and channels stay the same while the
    // rate and the byte order change.
    format.mSampleRate = 44100;
    format.mFormatFlags |= kAudioFormatFlagIsBigEndian;
    ASSERT_EQ(noErr, ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat,
                                             sizeof format, &format));
    // Room for 4000 frames of 4 bytes each.
    std::vector<std::uint8_t> buffer(4000 * 4);
    SInt64 frames = 0;
    for (;;) {
        // Built anew each round, so every read is offered the full 16000 bytes whatever the last
        // one did to the list.
        AudioBufferList list{1, {{2, static_cast<UInt32>(buffer.size()), buffer.data()}}};
        UInt32 count = 100000;  // more than fits: the buffer limits it
        ASSERT_EQ(noErr, ExtAudioFileRead(file, &count, &list));
        ASSERT_LE(count, 4000u);
        // Success with no frames marks the end of the file.
        if (count == 0) break;
        frames += count;
    }
    // 48000 frames at 44100/48000 come to 44100; the margin of 2 leaves room for rounding at the
    // resampler's ends.
    EXPECT_NEAR(44100, frames, 2);
    SInt64 position = 0;
    ASSERT_EQ(noErr, ExtAudioFileTell(file, &position));
    EXPECT_NEAR(48000, position, 2) << "the position counts the file's own frames";
    // The format is fixed once frames have passed.
    EXPECT_EQ(kExtAudioFileError_InvalidOperationOrder,
              ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof format,
                                      &format));
    EXPECT_EQ(noErr, ExtAudioFileDispose(file));
}

// The byte sizes and bits stay 0, as encoded packets have no fixed size; an AAC packet holds 1024
// frames.
AudioStreamBasicDescription Aac() {
    AudioStreamBasicDescription format{};
    format.mFormatID = kAudioFormatMPEG4AAC;
    format.mSampleRate = 44100;
    format.mChannelsPerFrame = 2;
    format.mFramesPerPacket = 1024;
    return format;
}

// The values go by position: rate, format, flags, bytes per packet, frames per packet, bytes per
// frame, channels, bits and a reserved 0. Passing 0 for the byte order means little-endian.
AudioStreamBasicDescription Pcm16(AudioFormatFlags endian) {
    AudioStreamBasicDescription format{
        44100,
        kAudioFormatLinearPCM,
        kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | endian,
        4,
        1,
        4,
        2,
        16,
        0};
    return format;
}

TEST_F(RipwellFiles, CreateChecksTypeAndFormat) {
    FSRef folder;
    ASSERT_EQ(noErr, FSPathMakeRef(mDir.c_str(), &folder, nullptr));
    ExtAudioFileRef file = nullptr;
    AudioStreamBasicDescription aac = Aac(), little = Pcm16(0);
    // AIFF takes big-endian PCM here, so both AAC and little-endian samples are refused as data
    // formats. The "WAVE" request below fails on the file type instead.
    EXPECT_EQ(
        kAudioFileUnsupportedDataFormatError,
        ExtAudioFileCreateNew(&folder, "a.aiff", kAudioFileAIFFType, &aac, nullptr, 0, &file));
    EXPECT_EQ(
        kAudioFileUnsupportedDataFormatError,
        ExtAudioFileCreateNew(&folder, "a.aiff", kAudioFileAIFFType, &little, nullptr, 0, &file));
    EXPECT_EQ(
        kAudioFileUnsupportedFileTypeError,
        ExtAudioFileCreateNew(&folder, "a.wav", fourCharCode("WAVE"), &little, nullptr, 0, &file));
    EXPECT_FALSE(fs::exists(mDir / "a.aiff")) << "nothing is made for a refused request";
    Write("taken.mp4", "old");
    // With flags of 0 instead of kAudioFileFlags_EraseFile, a name already taken is an error and
    // the old contents stay.
    EXPECT_EQ(-48, ExtAudioFileCreateNew(&folder, "taken.mp4", kAudioFileMPEG4Type, &aac, nullptr,
                                         0, &file));
    EXPECT_EQ("old", Read(mDir / "taken.mp4"));
    // One handle variable serves all four refused calls, so this covers each of them.
    EXPECT_EQ(nullptr, file);
}

TEST_F(RipwellFiles, EncoderSettingsOnlyBeforeTheFirstFrame) {
    FSRef folder;
    ASSERT_EQ(noErr, FSPathMakeRef(mDir.c_str(), &folder, nullptr));
    ExtAudioFileRef file = nullptr;
    // The samples are written as int16_t in memory, so the client format must carry the machine's
    // own byte order.
    AudioStreamBasicDescription aac = Aac(), client = Pcm16(kAudioFormatFlagsNativeEndian);
    ASSERT_EQ(noErr, ExtAudioFileCreateNew(&folder, "out.mp4", kAudioFileMPEG4Type, &aac, nullptr,
                                           kAudioFileFlags_EraseFile, &file));
    EXPECT_TRUE(fs::exists(mDir / "out.mp4")) << "the file exists from creation on";
    // 4410 stereo frames, a tenth of a second, which take 17640 bytes.
    std::vector<std::int16_t> samples(2 * 4410);
    AudioBufferList list{1, {{2, static_cast<UInt32>(samples.size() * 2), samples.data()}}};
    EXPECT_EQ(kExtAudioFileError_NonPCMClientFormat, ExtAudioFileWrite(file, 4410, &list))
        << "an encoded file needs a client format";
    // The order matters from here on: client format, then the converter's settings and the tags,
    // then the first write.
    ASSERT_EQ(noErr, ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat,
                                             sizeof client, &client));
    ExtAudioConverterRef converter = nullptr;
    UInt32 size = sizeof converter;
    ASSERT_EQ(noErr, ExtAudioFileGetProperty(file, kExtAudioFileProperty_AudioConverter, &size,
                                             &converter));
    UInt32 bitRate = 96000;
    EXPECT_EQ(noErr, ExtAudioConverterSetProperty(converter, kAudioConverterEncodeBitRate,
                                                  sizeof bitRate, &bitRate));
    ExtAudioFileMetadataTag unknown{"comment", "x"};
    // Tried before any frame is written, so the refusal is about the unknown key and not about the
    // order of calls.
    EXPECT_EQ(paramErr, ExtAudioFileSetProperty(file, kExtAudioFileProperty_MetadataTag,
                                                sizeof unknown, &unknown));
    ASSERT_EQ(noErr, ExtAudioFileWrite(file, 4410, &list));
    // The same call with the same value succeeded before the write, so only the order can be the
    // reason for the error.
    EXPECT_EQ(kExtAudioFileError_InvalidOperationOrder,
              ExtAudioConverterSetProperty(converter, kAudioConverterEncodeBitRate, sizeof bitRate,
                                           &bitRate));
    ExtAudioFileMetadataTag title{"title", "late"};
    EXPECT_EQ(
        kExtAudioFileError_InvalidOperationOrder,
        ExtAudioFileSetProperty(file, kExtAudioFileProperty_MetadataTag, sizeof title, &title));
    SInt64 written = 0;
    ASSERT_EQ(noErr, ExtAudioFileTell(file, &written));
    // The write refused earlier, for want of a client format, must not have moved the position.
    EXPECT_EQ(4410, written);
    EXPECT_EQ(noErr, ExtAudioFileDispose(file));
}

TEST_F(RipwellFiles, PcmFilesTakeNoEncoderOrTags) {
    FSRef folder;
    ASSERT_EQ(noErr, FSPathMakeRef(mDir.c_str(), &folder, nullptr));
    ExtAudioFileRef file = nullptr;
    AudioStreamBasicDescription big = Pcm16(kAudioFormatFlagIsBigEndian);
    ASSERT_EQ(noErr, ExtAudioFileCreateNew(&folder, "out.aiff", kAudioFileAIFFType, &big, nullptr,
                                           0, &file));
    ExtAudioConverterRef converter = nullptr;
    UInt32 size = sizeof converter;
    // Asking for the converter succeeds for PCM too; it is setting a bit rate on it that is
    // refused.
    ASSERT_EQ(noErr, ExtAudioFileGetProperty(file, kExtAudioFileProperty_AudioConverter, &size,
                                             &converter));
    UInt32 bitRate = 96000;
    EXPECT_EQ(kAudioConverterErr_PropertyNotSupported,
              ExtAudioConverterSetProperty(converter, kAudioConverterEncodeBitRate, sizeof bitRate,
                                           &bitRate));
    ExtAudioFileMetadataTag title{"title", "t"};
    EXPECT_EQ(
        kExtAudioFileError_InvalidProperty,
        ExtAudioFileSetProperty(file, kExtAudioFileProperty_MetadataTag, sizeof title, &title));
    // No frame was written, so the size checked below comes from creating and closing the file
    // alone.
    EXPECT_EQ(noErr, ExtAudioFileDispose(file));
    EXPECT_GT(fs::file_size(mDir / "out.aiff"), 0u) << "an empty file still gets its header";
}

// An engine whose progress hook asks to stop at once.
class StoppingConverter : public CAAudioFileConverter {
public:
    // True means stop. ConvertFile then leaves by throwing, which the next test catches.
    bool Progress(SInt64, SInt64) override { return true; }
};

TEST_F(RipwellFiles, ProgressHookStopsWithUserStoppedAndNoOutput) {
    std::string source = Tone("in.wav", 44100, 0.5);
    CAAudioFileConverter::ConversionParameters params;
    params.flags = CAAudioFileConverter::kOpt_OverwriteOutputFile;
    params.input.filePath = source;
    params.output.filePath = (mDir / "out.aac").string();
    params.output.fileType = kAudioFileAAC_ADTSType;
    // Sets the format but leaves rate and channels at 0, for the engine to fill in.
    ASSERT_TRUE(ParseStreamDescription("aac ", params.output.dataFormat));
    StoppingConverter converter;
    // Keeps the conversion's log lines out of the test output.
    testing::internal::CaptureStderr();
    try {
        converter.ConvertFile(params);
        FAIL() << "the conversion went on";
    } catch (const CAXException& error) {
        EXPECT_STREQ("user stopped", error.Operation());
        EXPECT_EQ(-128, error.Error());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(mDir / "out.aac")) << "the created output is deleted";
}

TEST_F(RipwellFiles, DriverWithoutListenerJustConverts) {
    std::string source = Tone("in.wav", 44100, 0.5);
    std::string dest = (mDir / "out.aiff").string();
    encoderConfig_s config{};
    // Code 12 is AIFF with 16-bit big-endian samples, so the output size can be worked out.
    ASSERT_EQ(0, GetEncoderConfig(12, &config));
    AFConvertTool driver(nullptr, nullptr, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, driver.EncodeFile(source.c_str(), dest.c_str(), config));
    std::string log = testing::internal::GetCapturedStderr();
    // Half a second at 44100 Hz is 22050 frames.
    EXPECT_NE(std::string::npos, log.find("totalFrames=22050\n")) << log;
    // 22050 frames of 4 bytes are 88200 bytes of sound; the file must be larger because of its
    // header.
    EXPECT_GT(fs::file_size(dest), 22050u * 4);
}

TEST_F(RipwellFiles, UnparsableDataFormatTouchesNothing) {
    std::string dest = Write("keep.aac", "old");
    encoderConfig_s config{"adts", "nonsense", ".aac", 128000};
    AFConvertTool driver(nullptr, nullptr, 0);
    // The source is valid, so the failure comes from the format text. The temporary path string
    // lives until the whole call has returned, which keeps its c_str() valid.
    EXPECT_EQ(-5, driver.EncodeFile(Tone("in.wav", 44100, 0.1).c_str(), dest.c_str(), config));
    EXPECT_EQ("old", Read(dest));
}

}  // namespace
