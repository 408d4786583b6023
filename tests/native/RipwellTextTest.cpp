// Texts of the import job that need no JVM: configurations, names, codes, descriptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Utility/CAStreamBasicDescription.h"
#include "Utility/CAXException.h"
#include "afconvert.h"
#include "src/EncoderConfig.h"
#include "src/MacCDImportProxy.h"

namespace {

// Checks the import's small translations from text to values and back: stream descriptions,
// four-character codes, error texts, destination names, encoder configurations and job statuses.
// Most cases are rows of a table fed to one test body. The parameterised rows have a PrintTo in
// the same namespace, so googletest finds it and names a failing row by its text instead of its
// raw bytes. Messages meant for stderr are captured and compared in full, line ends included.
struct ParseCase {
    const char* text;
    bool ok;
    // The defaults let a row for text that must fail stop after ok.
    AudioFormatID format = 0;
    AudioFormatFlags flags = 0;
    UInt32 bits = 0, bytesPerFrame = 0;
    Float64 rate = 0;
    UInt32 framesPerPacket = 0;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

constexpr AudioFormatFlags kSignedPacked =
    kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;

// Empty, as it just ties the row type to the test body.
class StreamDescriptionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(StreamDescriptionParse, ReadsTheText) {
    const ParseCase& c = GetParam();
    AudioStreamBasicDescription format{};
    // On success the marker must go as well: a text that names no rate, such as "BEI16", has to
    // leave 0 here.
    format.mSampleRate = 123;  // untouched on failure
    ASSERT_EQ(c.ok, ParseStreamDescription(c.text, format)) << c.text;
    if (!c.ok) {
        EXPECT_EQ(123, format.mSampleRate);
        return;
    }
    EXPECT_EQ(c.format, format.mFormatID);
    EXPECT_EQ(c.flags, format.mFormatFlags);
    EXPECT_EQ(c.bits, format.mBitsPerChannel);
    EXPECT_EQ(c.bytesPerFrame, format.mBytesPerFrame);
    // Both byte sizes agree because PCM has one frame per packet, and encoded formats leave both
    // at 0.
    EXPECT_EQ(c.bytesPerFrame, format.mBytesPerPacket);
    EXPECT_EQ(c.rate, format.mSampleRate);
    EXPECT_EQ(c.framesPerPacket, format.mFramesPerPacket);
    EXPECT_EQ(0u, format.mChannelsPerFrame) << "left open for the engine";
}

// "LEF32@48000" reads as little-endian, float, 32 bits and so 4 bytes, at 48000 Hz. A leading
// minus means non-interleaved, # gives the frames per packet and / the format flags. Without a
// byte order, "I16" takes the machine's own. As channels are left open, the bytes per frame are
// those of one sample. "aac" fails for want of its fourth character, the space, and "BEI16x"
// because of what is left over.
INSTANTIATE_TEST_SUITE_P(
    Texts, StreamDescriptionParse,
    testing::Values(
        ParseCase{"BEI16", true, kAudioFormatLinearPCM, kSignedPacked | kAudioFormatFlagIsBigEndian,
                  16, 2, 0, 1},
        ParseCase{"aac ", true, kAudioFormatMPEG4AAC, 0, 0, 0, 0, 0},
        ParseCase{"LEF32@48000", true, kAudioFormatLinearPCM,
                  kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked, 32, 4, 48000, 1},
        ParseCase{"-BEI24", true, kAudioFormatLinearPCM,
                  kSignedPacked | kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsNonInterleaved,
                  24, 3, 0, 1},
        ParseCase{"UI8", true, kAudioFormatLinearPCM, kAudioFormatFlagIsPacked, 8, 1, 0, 1},
        ParseCase{"I16", true, kAudioFormatLinearPCM, kSignedPacked | kAudioFormatFlagsNativeEndian,
                  16, 2, 0, 1},
        ParseCase{"alac@44100#4096", true, kAudioFormatALAC, 0, 0, 0, 44100, 4096},
        ParseCase{"aac /2", true, kAudioFormatMPEG4AAC, 2, 0, 0, 0, 0}, ParseCase{"", false},
        ParseCase{"aac", false}, ParseCase{"BEI17", false}, ParseCase{"BEF16", false},
        ParseCase{"aac @", false}, ParseCase{"aac @-5", false}, ParseCase{"BEI16x", false},
        ParseCase{"aac #0", false}));

TEST(StreamDescriptionParse, NullTextFails) {
    AudioStreamBasicDescription format{};
    // Kept out of the table, whose rows are streamed as text, which a null pointer must not be.
    EXPECT_FALSE(ParseStreamDescription(nullptr, format));
}

struct CodeCase {
    const char* text;
    UInt32 code;
};

void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class FourCharCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(FourCharCodes, ParsesOrGivesZero) {
    // The second argument just names the setting in the error message. A result of 0 means the
    // text was not a code.
    EXPECT_EQ(GetParam().code, AFConvertTool::Parse4CharCode(GetParam().text, "destFileType"));
}

// The doubled backslash puts a literal \x41 in the text, which the parser reads as the one
// character A. In the row after "mp4f" and that one, a, b, \x0a and \x7F pack into 0x61620A7F,
// first character highest. Text that comes to three or five characters gives 0, as do bad hex
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, FourCharCodes,
                         testing::Values(CodeCase{"AIFF", fourCharCode("AIFF")},
                                         CodeCase{"aac ", fourCharCode("aac ")},
                                         CodeCase{"mp4f", fourCharCode("mp4f")},
                                         CodeCase{"\\x41IFF", fourCharCode("AIFF")},
                                         CodeCase{"ab\\x0a\\x7F", 0x61620A7Fu}, CodeCase{"abc", 0},
                                         CodeCase{"abcde", 0}, CodeCase{"\\xZZab", 0},
                                         CodeCase{"", 0}));

TEST(FourCharCodes, InvalidTextIsLogged) {
    testing::internal::CaptureStderr();
    AFConvertTool::Parse4CharCode("toolong", "destFileType");
    EXPECT_EQ("invalid 4-char-code argument for destFileType: 'toolong'\n\n",
              testing::internal::GetCapturedStderr());
}

TEST(ErrorCodes, PrintableAsFourCharactersElseDecimal) {
    // The four bytes are all printable, so they are shown in quotes. -43 is 0xFFFFFFD5, whose
    // bytes are not, so it is shown as a number.
    EXPECT_EQ("'typ?'", CAXException::FormatError(static_cast<OSStatus>(fourCharCode("typ?"))));
    EXPECT_EQ("-43", CAXException::FormatError(-43));
    EXPECT_EQ("-8", CAXException::FormatError(-8));
    EXPECT_EQ("0", CAXException::FormatError(0));
    EXPECT_EQ("1", CAXException::FormatError(1));
}

TEST(ErrorCodes, WarningHandlerLine) {
    testing::internal::CaptureStderr();
    // The warning formats its code as FormatError does, quotes included.
    Warning("ExtAudioFileClose failed", static_cast<OSStatus>(fourCharCode("wht?")));
    EXPECT_EQ("*** warning: ExtAudioFileClose failed ('wht?')\n",
              testing::internal::GetCapturedStderr());
}

struct NameCase {
    const char* source;
    const char* extension;
    const char* folder;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.source << " in " << c.folder;
}

class DestinationNames : public testing::TestWithParam<NameCase> {};

TEST_P(DestinationNames, FolderBaseAndExtension) {
    std::string name;
    ConstructDestFilename(GetParam().source, GetParam().extension, GetParam().folder, name);
    EXPECT_EQ(GetParam().expected, name);
}

// The text from the last dot on is replaced: "1 A.B.aiff" keeps "1 A.B". A dot that starts or ends
// the name does not count, so ".hidden" and "ends." stay whole, while "x.y." is cut at its inner
// dot and leaves "x". "x..y" keeps its first dot and gives "x..aac". Dots in folder names are
// ignored, and a folder's trailing slash is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Paths, DestinationNames,
    testing::Values(NameCase{"/Volumes/Audio CD/3 Track.aiff", ".mp4", "/Users/a/Music",
                             "/Users/a/Music/3 Track.mp4"},
                    NameCase{"/Volumes/Audio CD/3 Track.aiff", ".mp4", "/Users/a/Music/",
                             "/Users/a/Music/3 Track.mp4"},
                    NameCase{"/cd/1 A.B.aiff", ".aac", "/out", "/out/1 A.B.aac"},
                    NameCase{"/cd/track.longextension", ".aac", "/out", "/out/track.aac"},
                    NameCase{"/cd.d/NoDot", ".aac", "/out", "/out/NoDot.aac"},
                    NameCase{"/cd/.hidden", ".aac", "/out", "/out/.hidden.aac"},
                    NameCase{"/cd/ends.", ".aac", "/out", "/out/ends..aac"},
                    NameCase{"/cd/x.y.", ".aac", "/out", "/out/x.aac"},
                    NameCase{"/cd/.x.", ".aac", "/out", "/out/.x..aac"},
                    NameCase{"/cd/x..y", ".aac", "/out", "/out/x..aac"},
                    NameCase{"/c.d/x", ".aac", "/out", "/out/x.aac"},
                    NameCase{"plain.wav", ".aiff", "/out", "/out/plain.aiff"},
                    NameCase{"/cd/Straße ♫.aiff", ".mp4", "/Müsik", "/Müsik/Straße ♫.mp4"},
                    NameCase{"/cd/song.aiff", ".aiff", "", "song.aiff"}));

TEST(Filenames, InvalidParametersLineShowsTheThreeValues) {
    // Without an environment nothing is dereferenced, so stand-in pointers do.
    struct Row {
        // Kept as integers and cast to Java references for the call; the expected line shows them
        // in decimal, 0x1234 as 4660.
        std::uintptr_t filenames, folder;
        const char* line;
    } rows[] = {
        {0x1234, 0x5678, "env=0, filenames=4660, destFolder=22136"},
        {0, 0x10, "env=0, filenames=0, destFolder=16"},
        {0, 0, "env=0, filenames=0, destFolder=0"},
    };
    encoderConfig_s config{};
    ASSERT_EQ(0, GetEncoderConfig(12, &config));
    for (const Row& row : rows) {
        FilenameLists lists;
        testing::internal::CaptureStderr();
        // The null environment has to be noticed before either reference is used, since these
        // point at nothing.
        EXPECT_EQ(-1, GetFilenames(nullptr, reinterpret_cast<jobjectArray>(row.filenames), nullptr,
                                   reinterpret_cast<jstring>(row.folder), &config, lists));
        EXPECT_EQ(std::string("*** ERROR *** invalid parameters, ") + row.line + "\n",
                  testing::internal::GetCapturedStderr());
        EXPECT_EQ(0, lists.count);
    }
}

// Codes 51 to 53 and 75 to 77 offer the same three bitrates, as .aac and as .mp4. Code 12 is
// uncompressed and carries -1 in place of a bitrate.
TEST(EncoderConfigs, TheSevenCodes) {
    struct Row {
        int code;
        const char *type, *format, *extension;
        int bitrate;
    } rows[] = {{12, "AIFF", "BEI16", ".aiff", -1},   {51, "adts", "aac ", ".aac", 64000},
                {52, "adts", "aac ", ".aac", 128000}, {53, "adts", "aac ", ".aac", 192000},
                {75, "mp4f", "aac ", ".mp4", 64000},  {76, "mp4f", "aac ", ".mp4", 128000},
                {77, "mp4f", "aac ", ".mp4", 192000}};
    for (const Row& row : rows) {
        encoderConfig_s config{};
        ASSERT_EQ(0, GetEncoderConfig(row.code, &config)) << row.code;
        EXPECT_STREQ(row.type, config.fileType);
        EXPECT_STREQ(row.format, config.dataFormat);
        EXPECT_STREQ(row.extension, config.extension);
        EXPECT_EQ(row.bitrate, config.bitrate);
    }
}

TEST(EncoderConfigs, OtherCodesClearTheRecord) {
    // 13, 50, 54, 74 and 78 lie right beside valid codes and so catch a range check that is off by
    // one.
    for (int code : {13, 50, 54, 74, 78, 0, -1, 1000}) {
        // Starts out filled, so the checks below show that the call clears the old values rather
        // than leaving them for a caller who misses the -1.
        encoderConfig_s config{"x", "y", "z", 5};
        EXPECT_EQ(-1, GetEncoderConfig(code, &config)) << code;
        EXPECT_EQ(nullptr, config.fileType);
        EXPECT_EQ(nullptr, config.dataFormat);
        EXPECT_EQ(nullptr, config.extension);
        EXPECT_EQ(0, config.bitrate);
    }
}

// 0 stays 0, -8 gives 7, -7 gives 2, and -6, -5 and -1 share 3. The other results listed give 6,
// whether they are negative, positive or a four-character code such as 0x7479703F, which is
// "typ?".
TEST(JobStatus, FromTheFailingTracksResult) {
    struct Row {
        int result, status;
    } rows[] = {{0, 0},  {-8, 7}, {-7, 2},  {-6, 3},   {-5, 3},        {-1, 3},
                {-9, 6}, {1, 6},  {-43, 6}, {-128, 6}, {0x7479703F, 6}};
    for (const Row& row : rows) EXPECT_EQ(row.status, JobStatusFor(row.result)) << row.result;
}

}  // namespace
