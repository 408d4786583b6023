// The audio-file service and the converter together, on files the ffmpeg command
// makes, against the PCM that command decodes from the same file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "JoinedMp3.h"
#include "OggRepage.h"
#include "audio/AudioConverter.h"
#include "audio/AudioFile.h"
#include "audio/AudioFormat.h"
#include "audio/ExtAudioFile.h"
#include "audio/FFmpegSupport.h"
#include "files/Files.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

struct Memory {
    Bytes bytes;
    int reads = 0;
    SInt64 bytesRead = 0;
};

OSStatus readMemory(void* client, SInt64 position, UInt32 count, void* buffer, UInt32* actual) {
    auto& m = *static_cast<Memory*>(client);
    ++m.reads;
    SInt64 size = static_cast<SInt64>(m.bytes.size());
    UInt32 n = position >= size ? 0 : static_cast<UInt32>(std::min<SInt64>(count, size - position));
    if (n) std::memcpy(buffer, m.bytes.data() + position, n);
    *actual = n;
    m.bytesRead += n;
    return noErr;
}

SInt64 sizeOfMemory(void* client) {
    return static_cast<SInt64>(static_cast<Memory*>(client)->bytes.size());
}

OSStatus openMemory(Memory& memory, AudioFileID* file) {
    return AudioFileOpenWithCallbacks(&memory, readMemory, nullptr, sizeOfMemory, nullptr, 0, file);
}

OSStatus failingRead(void*, SInt64, UInt32, void*, UInt32* actual) {
    *actual = 0;
    return -3;
}

Bytes slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    return out;
}

class Fixtures {
public:
    static const fs::path& dir() {
        static Fixtures f;
        return f.dir_;
    }

private:
    Fixtures() {
        char tmpl[] = "/tmp/audiodecode-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    ~Fixtures() { fs::remove_all(dir_); }
    fs::path dir_;
};

// Makes a 2-second fixture with ffmpeg; the signal has two different channels.
fs::path make(const std::string& name, const std::string& options, int channels = 2,
              int seconds = 2) {
    fs::path file = Fixtures::dir() / name;
    if (fs::exists(file)) return file;
    std::string length = ":d=" + std::to_string(seconds) + ":s=44100";
    std::string source =
        channels == 1 ? "aevalsrc='0.6*sin(440*2*PI*t)'" + length
                      : "aevalsrc='0.6*sin(440*2*PI*t)|0.4*sin(660*2*PI*t)+0.1*random(0)'" + length;
    // A name starting "joined" is six pieces encoded on their own, joined.
    if (name.rfind("joined", 0) == 0) {
        EXPECT_TRUE(joinedmp3::make(file, source, seconds, 6, options)) << name;
        return file;
    }
    // A name with ".vbri." is made with an Xing header, then given a VBRI header instead.
    bool vbri = name.find(".vbri.") != std::string::npos;
    fs::path made = vbri ? fs::path(file.string() + ".xing.mp3") : file;
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + source + "\" " + options +
                          " '" + made.string() + "'";
    if (vbri)
        command +=
            std::string(" && ") + VBRI_FIXTURE + " '" + made.string() + "' '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    if (name.rfind("chained", 0) == 0) {  // a second stream of another serial number after it
        fs::path next = file.string() + ".next.ogg";
        std::string again = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + source + "\" " +
                            options + " -serial_offset 99 '" + next.string() + "'";
        EXPECT_EQ(std::system(again.c_str()), 0) << again;
        Bytes both = slurp(file), second = slurp(next);
        both.insert(both.end(), second.begin(), second.end());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(both.data()), std::streamsize(both.size()));
    }
    if (name.rfind("repaged", 0) == 0) {
        Bytes pages = oggfixture::repage(slurp(file), 2);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pages.data()), std::streamsize(pages.size()));
    }
    return file;
}

// The packets ffprobe counts in the file's first audio stream.
UInt64 probedPackets(const fs::path& file) {
    return std::stoull(
        run("ffprobe -v error -select_streams a:0 -count_packets -show_entries "
            "stream=nb_read_packets -of csv=p=0 '" +
            file.string() + "'"));
}

Bytes ffmpegPcm(const fs::path& file) {
    std::string pcm = run("ffmpeg -nostdin -v error -i '" + file.string() + "' -f s16le -");
    return Bytes(pcm.begin(), pcm.end());
}

struct ReadState {
    AudioFileID file;
    SInt64 next = 0;
    Bytes buffer = Bytes(32768);
    std::vector<AudioStreamPacketDescription> descriptions;
    UInt32 maxPacket = 0;
};

OSStatus feed(AudioConverterRef, UInt32* packets, AudioBufferList* data,
              AudioStreamPacketDescription** descriptions, void* user) {
    auto& s = *static_cast<ReadState*>(user);
    *packets = std::min<UInt32>(*packets, 32768 / s.maxPacket);
    s.descriptions.resize(*packets);
    auto bytes = static_cast<UInt32>(s.buffer.size());
    OSStatus status =
        AudioFileReadPackets(s.file, false, &bytes, descriptions ? s.descriptions.data() : nullptr,
                             s.next, packets, s.buffer.data());
    if (status != noErr && status != kAudioFileEndOfFileError) return status;
    s.next += *packets;
    if (descriptions) *descriptions = s.descriptions.data();
    data->mBuffers[0].mData = s.buffer.data();
    data->mBuffers[0].mDataByteSize = bytes;
    return noErr;
}

struct Decoded {
    AudioStreamBasicDescription source{};
    UInt64 packets = 0;
    AudioFilePacketTableInfo table{};
    Bytes pcm;
};

template <typename T>
OSStatus get(AudioFileID file, AudioFilePropertyID id, T& value) {
    UInt32 size = sizeof value;
    return AudioFileGetProperty(file, id, &size, &value);
}

// A file and a converter to 16-bit PCM of its rate and channels, configured with its cookie.
struct Session {
    Decoded d;
    ReadState state;
    AudioStreamBasicDescription out{};
    AudioConverterRef converter = nullptr;

    explicit Session(Memory& memory) {
        EXPECT_EQ(AudioFileOpenWithCallbacks(&memory, readMemory, nullptr, sizeOfMemory, nullptr, 0,
                                             &state.file),
                  noErr);
        if (!state.file) return;
        AudioFileID file = state.file;
        EXPECT_EQ(get(file, kAudioFilePropertyDataFormat, d.source), noErr);
        EXPECT_EQ(get(file, kAudioFilePropertyAudioDataPacketCount, d.packets), noErr);
        EXPECT_EQ(get(file, kAudioFilePropertyPacketTableInfo, d.table), noErr);
        EXPECT_EQ(get(file, kAudioFilePropertyMaximumPacketSize, state.maxPacket), noErr);
        out.mSampleRate = d.source.mSampleRate;
        out.mChannelsPerFrame = d.source.mChannelsPerFrame;
        out.mFormatID = kAudioFormatLinearPCM;
        out.mBitsPerChannel = 16;
        UInt32 size = sizeof out;
        AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, nullptr, &size, &out);
        EXPECT_EQ(AudioConverterNew(&d.source, &out, &converter), noErr);
        UInt32 cookieSize = 0;
        EXPECT_EQ(
            AudioFileGetPropertyInfo(file, kAudioFilePropertyMagicCookieData, &cookieSize, nullptr),
            noErr);
        Bytes cookie(cookieSize);
        EXPECT_EQ(AudioFileGetProperty(file, kAudioFilePropertyMagicCookieData, &cookieSize,
                                       cookie.data()),
                  noErr);
        EXPECT_EQ(AudioConverterSetProperty(converter, kAudioConverterDecompressionMagicCookie,
                                            cookieSize, cookie.data()),
                  noErr);
    }
    ~Session() {
        if (converter) AudioConverterDispose(converter);
        if (state.file) AudioFileClose(state.file);
    }

    // Fills until the end, or until `blocks` blocks are made.
    Bytes fill(int blocks = -1) {
        Bytes pcm;
        Bytes block(32768);
        for (int i = 0; converter && i != blocks; ++i) {
            AudioBufferList list{1, {{out.mChannelsPerFrame, 32768, block.data()}}};
            UInt32 packets = 32768 / out.mBytesPerPacket;
            OSStatus status =
                AudioConverterFillComplexBuffer(converter, feed, &state, &packets, &list, nullptr);
            EXPECT_EQ(status, noErr);
            if (status != noErr || packets == 0) break;
            pcm.insert(pcm.end(), block.begin(), block.begin() + list.mBuffers[0].mDataByteSize);
        }
        return pcm;
    }
};

Decoded decode(Memory& memory) {
    Session session(memory);
    session.d.pcm = session.fill();
    return session.d;
}

struct Case {
    const char* name;
    const char* options;
    AudioFormatID format;
    int channels;
    double rate;
    UInt64 packets;  // expected packet count (0: check by ffprobe)
};

class Formats : public ::testing::TestWithParam<Case> {};

int largestDifference(const Bytes& a, const Bytes& b) {
    int worst = 0;
    size_t n = std::min(a.size(), b.size()) / 2;
    for (size_t i = 0; i < n; ++i) {
        int16_t x, y;
        std::memcpy(&x, &a[2 * i], 2);
        std::memcpy(&y, &b[2 * i], 2);
        worst = std::max(worst, std::abs(x - y));
    }
    return worst;
}

TEST_P(Formats, DecodesAsTheFfmpegCommandDoes) {
    const Case& c = GetParam();
    fs::path file = make(c.name, c.options, c.channels);
    Memory memory{slurp(file)};
    Decoded d = decode(memory);
    Bytes expected = ffmpegPcm(file);
    EXPECT_EQ(d.source.mFormatID, c.format);
    EXPECT_EQ(d.source.mSampleRate, c.rate);
    EXPECT_EQ(d.source.mChannelsPerFrame, UInt32(c.channels));
    ASSERT_EQ(d.pcm.size(), expected.size());
    // The same libraries with the same sample conversion: equal, lossy formats too.
    EXPECT_EQ(largestDifference(d.pcm, expected), 0);
    EXPECT_TRUE(d.pcm == expected);
    if (c.format == kAudioFormatLinearPCM) {
        EXPECT_EQ(d.packets, c.packets);  // one frame per packet
    } else {
        EXPECT_EQ(d.packets, probedPackets(file));
        // The frames of the whole stream: the packets' durations as the demuxer gives them.
        std::string table = run(
            "ffprobe -v error -select_streams a:0 -show_entries stream=time_base:packet=duration "
            "-of csv=p=0 '" +
            file.string() + "'");
        long long sum = 0, num = 0, den = 0;
        bool durations = false;
        std::istringstream lines(table);
        for (std::string line; std::getline(lines, line);) {
            if (line == "N/A") continue;  // CAF's packets carry none
            if (line.find('/') != std::string::npos) {
                std::sscanf(line.c_str(), "%lld/%lld", &num, &den);
            } else if (!line.empty()) {
                sum += std::stoll(line);
                durations = true;
            }
        }
        ASSERT_GT(den, 0) << table;
        // Ogg's: what a decode from the start puts out (the ffmpeg command's 16-bit samples),
        // but for chained streams, whose time stamps start again.
        bool ogg = (c.format == kAudioFormatVorbis || c.format == kAudioFormatOpus) &&
                   std::string(c.name).rfind("chained", 0) != 0;
        if (durations && !ogg) {
            EXPECT_EQ(d.table.mNumberValidFrames, sum * num * SInt64(c.rate) / den);
        } else {  // then the frames the ffmpeg command decodes (16-bit samples)
            EXPECT_EQ(d.table.mNumberValidFrames, SInt64(expected.size() / (2 * c.channels)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AudioFile, Formats,
    ::testing::Values(
        Case{"s16.wav", "-c:a pcm_s16le", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"s24mono.wav", "-c:a pcm_s24le", kAudioFormatLinearPCM, 1, 44100, 88200},
        Case{"u8.wav", "-c:a pcm_u8", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"f32.wav", "-c:a pcm_f32le", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"be.aiff", "-c:a pcm_s16be", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"sowt.aifc", "-f aiff -c:a pcm_s16le", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"pcm.caf", "-c:a pcm_s16le", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"fl32.aifc", "-f aiff -c:a pcm_f32be", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"s8.aiff", "-c:a pcm_s8", kAudioFormatLinearPCM, 1, 44100, 88200},
        Case{"f64.caf", "-c:a pcm_f64le", kAudioFormatLinearPCM, 2, 44100, 88200},
        Case{"lame.mp3", "-c:a libmp3lame -b:a 128k", kAudioFormatMPEGLayer3, 2, 44100, 0},
        Case{"aac.m4a", "-c:a aac -b:a 128k", kAudioFormatMPEG4AAC, 2, 44100, 0},
        Case{"aac.aac", "-c:a aac -b:a 128k -f adts", kAudioFormatMPEG4AAC, 2, 44100, 0},
        Case{"alac.m4a", "-c:a alac", kAudioFormatALAC, 2, 44100, 0},
        Case{"alac.caf", "-c:a alac", kAudioFormatALAC, 2, 44100, 0},
        Case{"lossless.flac", "-c:a flac", kAudioFormatFLAC, 2, 44100, 0},
        Case{"vorbis.ogg", "-c:a libvorbis -q:a 4", kAudioFormatVorbis, 2, 44100, 0},
        Case{"opus.ogg", "-c:a libopus -b:a 96k", kAudioFormatOpus, 2, 48000, 0},
        Case{"chained.ogg", "-c:a libvorbis", kAudioFormatVorbis, 2, 44100, 0},
        Case{"repaged.ogg", "-c:a libvorbis -q:a 10 -page_duration 1", kAudioFormatVorbis, 2, 44100,
             0},
        Case{"repaged-opus.ogg", "-c:a libopus -b:a 256k -page_duration 1", kAudioFormatOpus, 2,
             48000, 0},
        Case{"mono.mp3", "-c:a libmp3lame -b:a 64k", kAudioFormatMPEGLayer3, 1, 44100, 0},
        Case{"vbr.mp3", "-c:a libmp3lame -q:a 4", kAudioFormatMPEGLayer3, 2, 44100, 0},
        Case{"vbr.vbri.mp3", "-c:a libmp3lame -q:a 4", kAudioFormatMPEGLayer3, 2, 44100, 0},
        Case{"half.vbri.mp3", "-c:a libmp3lame -q:a 6 -ar 22050", kAudioFormatMPEGLayer3, 2, 22050,
             0},
        Case{"half.mp3", "-c:a libmp3lame -b:a 32k -ar 22050", kAudioFormatMPEGLayer3, 2, 22050,
             0}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n;
    });

TEST(AudioFile, DescriptionsAreFilledAsCallersExpect) {
    struct {
        const char* name;
        const char* options;
        int channels;
        AudioStreamBasicDescription expected;
    } cases[] = {
        {"s16.wav", "-c:a pcm_s16le", 2, {44100, kAudioFormatLinearPCM, 12, 4, 1, 4, 2, 16, 0}},
        {"s24mono.wav", "-c:a pcm_s24le", 1, {44100, kAudioFormatLinearPCM, 12, 3, 1, 3, 1, 24, 0}},
        {"u8.wav", "-c:a pcm_u8", 2, {44100, kAudioFormatLinearPCM, 8, 2, 1, 2, 2, 8, 0}},
        {"f32.wav", "-c:a pcm_f32le", 2, {44100, kAudioFormatLinearPCM, 9, 8, 1, 8, 2, 32, 0}},
        {"be.aiff", "-c:a pcm_s16be", 2, {44100, kAudioFormatLinearPCM, 14, 4, 1, 4, 2, 16, 0}},
        {"lame.mp3",
         "-c:a libmp3lame -b:a 128k",
         2,
         {44100, kAudioFormatMPEGLayer3, 0, 0, 1152, 0, 2, 0, 0}},
        {"aac.m4a", "-c:a aac -b:a 128k", 2, {44100, kAudioFormatMPEG4AAC, 0, 0, 1024, 0, 2, 0, 0}},
        {"alac.m4a", "-c:a alac", 2, {44100, kAudioFormatALAC, 0, 0, 4096, 0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        Memory memory{slurp(make(c.name, c.options, c.channels))};
        AudioFileID file = nullptr;
        ASSERT_EQ(openMemory(memory, &file), noErr);
        AudioStreamBasicDescription d{};
        EXPECT_EQ(get(file, kAudioFilePropertyDataFormat, d), noErr);
        EXPECT_EQ(std::memcmp(&d, &c.expected, sizeof d), 0)
            << c.name << ": flags " << d.mFormatFlags << " bytes/packet " << d.mBytesPerPacket
            << " frames/packet " << d.mFramesPerPacket << " bits " << d.mBitsPerChannel;
        AudioFileClose(file);
    }
}

TEST(AudioConverter, AResetStartsOverFromTheGivenPacket) {
    for (const char* name : {"aac.m4a", "lame.mp3", "s16.wav"}) {
        std::string options = std::string(name) == "aac.m4a"    ? "-c:a aac"
                              : std::string(name) == "lame.mp3" ? "-c:a libmp3lame"
                                                                : "-c:a pcm_s16le";
        fs::path file = make(name, options);
        Memory memory{slurp(file)};
        Session session(memory);
        Bytes start = session.fill(3);
        ASSERT_EQ(start.size(), 3u * 32768);
        ASSERT_EQ(AudioConverterReset(session.converter), noErr);
        SInt64 first = 0;
        ASSERT_EQ(
            AudioConverterSetProperty(session.converter, kAudioConverterPropertyNextInputPacket,
                                      sizeof first, &first),
            noErr);
        session.state.next = 0;
        Bytes again = session.fill();
        Bytes expected = ffmpegPcm(file);
        EXPECT_EQ(again.size(), expected.size()) << name;
        EXPECT_EQ(largestDifference(again, expected), 0) << name;
        EXPECT_TRUE(again == expected) << name;
        // At the end, a reset makes it ready for more input again.
        ASSERT_EQ(AudioConverterReset(session.converter), noErr);
        session.state.next = 0;
        EXPECT_EQ(session.fill(1).size(), 32768u) << name;
    }
}

TEST(AudioFile, NotAudioIsRefusedWithAStatusThatSaysSo) {
    std::string words;
    for (int i = 0; i < 200; ++i) words += "this is a plain text file, not audio\n";
    Bytes random(3000);
    srand(7);
    for (auto& b : random) b = static_cast<std::uint8_t>(rand());
    Bytes m4a = slurp(make("aac.m4a", "-c:a aac -b:a 128k"));
    m4a.resize(m4a.size() / 2);  // the index sits at the end, so this cuts it off
    struct {
        Bytes bytes;
        OSStatus status;
    } cases[] = {{Bytes(words.begin(), words.end()), kAudioFileUnsupportedFileTypeError},
                 {random, kAudioFileUnsupportedFileTypeError},
                 {Bytes(), kAudioFileUnsupportedFileTypeError},
                 {m4a, kAudioFileInvalidFileError}};
    for (auto& c : cases) {
        Memory memory{c.bytes};
        AudioFileID file = reinterpret_cast<AudioFileID>(1);
        EXPECT_EQ(openMemory(memory, &file), c.status);
        EXPECT_EQ(file, nullptr);
    }
}

TEST(AudioFile, AFailingReadCallbackStatusComesBack) {
    Memory none;
    AudioFileID file = nullptr;
    EXPECT_EQ(
        AudioFileOpenWithCallbacks(&none, failingRead, nullptr, sizeOfMemory, nullptr, 0, &file),
        -3);
    EXPECT_EQ(file, nullptr);
}

TEST(AudioFile, PcmPacketsAreFramesReadAtAnyPosition) {
    Memory memory{slurp(make("s16.wav", "-c:a pcm_s16le"))};
    Bytes expected = ffmpegPcm(Fixtures::dir() / "s16.wav");
    AudioFileID file = nullptr;
    ASSERT_EQ(openMemory(memory, &file), noErr);
    Bytes out(400);
    UInt32 packets = 100, bytes = 400;
    EXPECT_EQ(AudioFileReadPackets(file, false, &bytes, nullptr, 1000, &packets, out.data()),
              noErr);
    EXPECT_EQ(bytes, 400u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin() + 4000));
    packets = 100;
    bytes = 400;
    EXPECT_EQ(AudioFileReadPackets(file, false, &bytes, nullptr, 88150, &packets, out.data()),
              kAudioFileEndOfFileError);
    EXPECT_EQ(packets, 50u);
    EXPECT_EQ(bytes, 200u);
    AudioFileClose(file);
}

TEST(AudioFile, CompressedPacketsReadBackwardsAsForwards) {
    Memory memory{slurp(make("aac.m4a", "-c:a aac -b:a 128k"))};
    AudioFileID file = nullptr;
    ASSERT_EQ(openMemory(memory, &file), noErr);
    UInt32 max = 0;
    ASSERT_EQ(get(file, kAudioFilePropertyMaximumPacketSize, max), noErr);
    auto readAt = [&](SInt64 start) {
        Bytes out(size_t(max) * 3);
        AudioStreamPacketDescription d[3];
        UInt32 packets = 3, bytes = UInt32(out.size());
        EXPECT_EQ(AudioFileReadPackets(file, false, &bytes, d, start, &packets, out.data()), noErr);
        EXPECT_EQ(packets, 3u);
        EXPECT_EQ(d[1].mStartOffset, SInt64(d[0].mDataByteSize));
        out.resize(bytes);
        return out;
    };
    Bytes later = readAt(20);
    Bytes first = readAt(0);
    EXPECT_NE(first, later);
    EXPECT_EQ(readAt(20), later);
    AudioFileClose(file);
}

}  // namespace

// A host whose bytes change after opening: reading fails, and never writes past the
// buffer it was given.
TEST(AudioFile, AStreamThatChangesUnderTheReaderGivesAnError) {
    struct Case {
        const char* name;
        const char* options;
        const char* changedName;
        const char* changedOptions;
    };
    for (const Case& c : {Case{"lie160.mp3", "-c:a libmp3lame -b:a 160k", "lie320.mp3",
                               "-c:a libmp3lame -b:a 320k"},
                          Case{"lie.wav", "-c:a pcm_s16le", nullptr, nullptr},
                          Case{"lie.flac", "-c:a flac", nullptr, nullptr}}) {
        SCOPED_TRACE(c.name);
        Memory memory{slurp(make(c.name, c.options))};
        AudioFileID file = nullptr;
        ASSERT_EQ(openMemory(memory, &file), noErr);
        UInt32 max = 0;
        ASSERT_EQ(get(file, kAudioFilePropertyMaximumPacketSize, max), noErr);
        if (c.changedName) {
            memory.bytes = slurp(make(c.changedName, c.changedOptions));  // larger frames
        } else {
            memory.bytes.resize(memory.bytes.size() / 2);  // cut short
        }
        constexpr size_t kGuard = 4096;
        constexpr UInt32 kPackets = 64;
        UInt32 room = max * (c.changedName ? 8 : kPackets);
        Bytes buffer(room + kGuard, 0xAA);
        std::vector<AudioStreamPacketDescription> d(kPackets);
        OSStatus status = noErr;
        for (SInt64 next = 0; status == noErr;) {
            UInt32 packets = kPackets, bytes = room;
            status =
                AudioFileReadPackets(file, false, &bytes, d.data(), next, &packets, buffer.data());
            EXPECT_LE(bytes, room);
            next += packets;
        }
        EXPECT_EQ(status, kAudioFileInvalidFileError);
        EXPECT_TRUE(std::all_of(buffer.begin() + room, buffer.end(), [](std::uint8_t b) {
            return b == 0xAA;
        })) << "written past the buffer";
        AudioFileClose(file);
    }
}

// Formats whose header counts the packets open from it: a small part of a long stream is
// read, whatever its length.
TEST(AudioFile, AHeaderThatCountsThePacketsIsAllThatOpeningReads) {
    for (const auto& [name, options] : {
             std::pair{"long.info.mp3", "-c:a libmp3lame -b:a 128k"},
             std::pair{"long.xing.mp3", "-c:a libmp3lame -q:a 4"},
             std::pair{"long.vbri.mp3", "-c:a libmp3lame -q:a 4"},
             std::pair{"long.flac", "-c:a flac"},
             std::pair{"long.m4a", "-c:a aac -b:a 128k"},
             std::pair{"long.caf", "-c:a alac"},
         }) {
        SCOPED_TRACE(name);
        Memory memory{slurp(make(name, options, 2, 60))};
        AudioFileID file = nullptr;
        ASSERT_EQ(openMemory(memory, &file), noErr);
        EXPECT_LT(memory.bytesRead, SInt64(memory.bytes.size() / 4))
            << "of " << memory.bytes.size() << " bytes";
        AudioFileClose(file);
    }
}

// A read far into the stream reads where it lands: the positions come from the header
// (computed for a constant rate, from a VBRI table), from the count at opening (no
// header, ADTS), or were learned ahead (an Xing VBR stream's, a joined stream's whose
// padding starts again at each join), not from reading up to there. Its packets are those
// a read from the start gives.
TEST(AudioFile, AFarReadReadsOnlyWhereItLands) {
    struct Case {
        const char* name;
        const char* options;
        bool learnFirst;
    };
    for (const auto& [name, options, learnFirst] : {
             Case{"long.info.mp3", "-c:a libmp3lame -b:a 128k", false},
             Case{"long.vbri.mp3", "-c:a libmp3lame -q:a 4", false},
             Case{"long.cbr.mp3", "-c:a libmp3lame -b:a 128k -write_xing 0", false},
             Case{"long.aac", "-c:a aac -b:a 128k -f adts", false},
             Case{"long.xing.mp3", "-c:a libmp3lame -q:a 4", true},
             Case{"joined.long.mp3", "-c:a libmp3lame -b:a 128k", true},
         }) {
        SCOPED_TRACE(name);
        Memory memory{slurp(make(name, options, 2, 60))};
        AudioFileID file = nullptr;
        ASSERT_EQ(openMemory(memory, &file), noErr);
        if (learnFirst) {
            // One read of the size asked at a time, until nothing is left to learn.
            int before = memory.reads;
            while (AudioFileLearnAhead(file, 1 << 20)) {
                EXPECT_EQ(memory.reads, before + 1);
                before = memory.reads;
            }
            before = memory.reads;
            EXPECT_FALSE(AudioFileLearnAhead(file, 1 << 20));
            EXPECT_EQ(memory.reads, before) << "learned again";
        }
        UInt64 packets = 0;
        UInt32 max = 0;
        ASSERT_EQ(get(file, kAudioFilePropertyAudioDataPacketCount, packets), noErr);
        ASSERT_EQ(get(file, kAudioFilePropertyMaximumPacketSize, max), noErr);
        auto far = SInt64(packets * 9 / 10);
        Bytes jumped(size_t(max) * 4), walked(size_t(max) * 4);
        UInt32 count = 4, bytes = UInt32(jumped.size());
        memory.bytesRead = 0;
        ASSERT_EQ(AudioFileReadPackets(file, false, &bytes, nullptr, far, &count, jumped.data()),
                  noErr);
        EXPECT_LT(memory.bytesRead, SInt64(memory.bytes.size() / 4))
            << "of " << memory.bytes.size() << " bytes";
        jumped.resize(bytes);
        AudioFileClose(file);
        // The same packets reached by reading every one before them, on a file of its own.
        ASSERT_EQ(openMemory(memory, &file), noErr);
        for (SInt64 next = 0; next < far; next += count) {
            count = UInt32(std::min<SInt64>(4, far - next));
            bytes = UInt32(walked.size());
            ASSERT_EQ(
                AudioFileReadPackets(file, false, &bytes, nullptr, next, &count, walked.data()),
                noErr);
        }
        count = 4;
        bytes = UInt32(walked.size());
        ASSERT_EQ(AudioFileReadPackets(file, false, &bytes, nullptr, far, &count, walked.data()),
                  noErr);
        walked.resize(bytes);
        EXPECT_EQ(jumped, walked);
        AudioFileClose(file);
    }
}

// The packet count of the bytes opened from memory, and ffprobe's of them written to `path`.
std::pair<UInt64, UInt64> packetCounts(Memory& memory, const fs::path& path) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(memory.bytes.data()),
               std::streamsize(memory.bytes.size()));
    AudioFileID file = nullptr;
    UInt64 packets = 0;
    EXPECT_EQ(openMemory(memory, &file), noErr);
    if (file) {
        EXPECT_EQ(get(file, kAudioFilePropertyAudioDataPacketCount, packets), noErr);
        AudioFileClose(file);
    }
    return {packets, probedPackets(path)};
}

// Counts from a header hold only for the stream the header describes: an MP3 cut short, or
// with bytes after it, has the packets a full count finds.
TEST(AudioFile, AnMp3HeaderThatDoesNotDescribeTheStreamIsNotTrusted) {
    for (const auto& [header, options] : {std::pair{"header.mp3", "-c:a libmp3lame -b:a 128k"},
                                          std::pair{"header.vbri.mp3", "-c:a libmp3lame -q:a 4"}}) {
        SCOPED_TRACE(header);
        Bytes whole = slurp(make(header, options));
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 3 / 5));
        Bytes longer = whole;
        longer.insert(longer.end(), whole.begin() + std::ptrdiff_t(whole.size() / 2), whole.end());
        for (const auto& [name, bytes] :
             {std::pair{"cut.mp3", cut}, std::pair{"longer.mp3", longer}}) {
            SCOPED_TRACE(name);
            Memory memory{bytes};
            auto [packets, probed] = packetCounts(memory, Fixtures::dir() / name);
            EXPECT_EQ(packets, probed);
        }
    }
}

// Where `tag` first occurs in the first `within` bytes.
size_t find(const Bytes& bytes, const std::string& tag, size_t within = 8192) {
    auto end = bytes.begin() + std::ptrdiff_t(std::min(within, bytes.size()));
    auto at = std::search(bytes.begin(), end, tag.begin(), tag.end());
    EXPECT_NE(at, end) << tag;
    return size_t(at - bytes.begin());
}

void putBigEndian(Bytes& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// A header that claims more packets than its stream can hold is not the stream's: the
// index holds the packets there are (what ffprobe counts), whatever the header says. The
// first is what the fuzzer found: 749 bytes whose Info header claims 151 million frames.
TEST(AudioFile, NoHeaderCountsMorePacketsThanTheStreamHolds) {
    Bytes info = slurp(make("claims.info.mp3", "-c:a libmp3lame -b:a 128k"));
    putBigEndian(info, find(info, "Info") + 8, 100'000'000);
    Bytes vbri = slurp(make("claims.vbri.mp3", "-c:a libmp3lame -q:a 4"));
    putBigEndian(vbri, find(vbri, "VBRI") + 14, 100'000'000);
    // STREAMINFO's 36-bit sample count, all ones.
    Bytes flac = slurp(make("claims.flac", "-c:a flac"));
    size_t samples = find(flac, "fLaC") + 8 + 13;
    flac[samples] |= 0x0F;
    putBigEndian(flac, samples + 1, 0xFFFFFFFF);
    for (const auto& [name, bytes] : {
             std::pair{"info-header-huge-frame-count.mp3",
                       slurp(fs::path(MEDIA_FIXTURES) / "info-header-huge-frame-count.mp3")},
             std::pair{"info-claims.mp3", info},
             std::pair{"vbri-claims.mp3", vbri},
             std::pair{"claims.flac", flac},
         }) {
        SCOPED_TRACE(name);
        Memory memory{bytes};
        auto [packets, probed] =
            packetCounts(memory, Fixtures::dir() / (std::string("patched-") + name));
        EXPECT_EQ(packets, probed);
        // Opening read the stream a few times over at most, not what the header claims.
        EXPECT_LT(memory.bytesRead, SInt64(memory.bytes.size()) * 8);
    }
}

// A stream description beyond any recording (rate, channels) is refused at opening: the
// buffers a reader sizes by it would be gigabytes. The first is what the fuzzer found: a
// 216-byte CAF of linear PCM in 354 million channels.
TEST(AudioFile, ADescriptionBeyondAnyRecordingIsRefused) {
    Bytes rate = slurp(make("rate.wav", "-c:a pcm_s16le", 1));
    size_t fmt = find(rate, "fmt ") + 8;
    std::uint32_t fast = 1'000'000'000;
    std::memcpy(rate.data() + fmt + 4, &fast, 4);  // little-endian, as WAV
    for (const auto& [name, bytes] : {
             std::pair{"caf-354-million-channels.caf",
                       slurp(fs::path(MEDIA_FIXTURES) / "caf-354-million-channels.caf")},
             std::pair{"a billion frames a second", rate},
         }) {
        SCOPED_TRACE(name);
        Memory memory{bytes};
        AudioFileID file = nullptr;
        EXPECT_EQ(openMemory(memory, &file), kAudioFileUnsupportedDataFormatError);
        if (file) AudioFileClose(file);
    }
}

// What the fuzzer found: a 2 KB MP4 whose sample table claims about 84 million samples, for
// which the demuxer asked FFmpeg for 1.9 GB at once. Both services cap FFmpeg's single
// allocations before they open a file; the file opens or is refused, and a request beyond
// the cap fails from then on.
TEST(AudioFile, FFmpegsAllocationsAreCappedOnceAFileIsOpened) {
    fs::path path = fs::path(MEDIA_FIXTURES) / "m4a-sample-table-asks-for-2-gb.m4a";
    Memory memory{slurp(path)};
    AudioFileID file = nullptr;
    openMemory(memory, &file);
    if (file) AudioFileClose(file);
    FSRef ref{};
    ExtAudioFileRef ext = nullptr;
    ASSERT_EQ(FSPathMakeRef(path.c_str(), &ref, nullptr), noErr);
    if (ExtAudioFileOpen(&ref, &ext) == noErr) ExtAudioFileDispose(ext);
    void* beyond = av_malloc(ffmpeg::kLargestAllocation + 1);
    EXPECT_EQ(beyond, nullptr);
    av_free(beyond);
}

// An IFF chunk: its id, its size as written (4 bytes, big- or little-endian), its bytes.
void putChunk(Bytes& out, const char* id, std::uint32_t claimed, const Bytes& body, bool big) {
    out.insert(out.end(), id, id + 4);
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(claimed >> (big ? 24 - 8 * i : 8 * i)));
    out.insert(out.end(), body.begin(), body.end());
}

Bytes pcmSilence(std::uint32_t frames) {
    return Bytes(frames * 2, 0);
}

// A WAV of 8,000 mono 16-bit frames with a metadata chunk whose one entry claims
// `claimed` bytes, after the audio data or before it.
Bytes wavWithList(std::uint32_t claimed, bool listFirst) {
    Bytes fmt = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0};
    Bytes info = {'I', 'N', 'F', 'O'};
    putChunk(info, "INAM", claimed, {'a', 'b'}, false);
    claimed += 64;  // the list holds the entry
    Bytes body = {'W', 'A', 'V', 'E'};
    putChunk(body, "fmt ", 16, fmt, false);
    if (listFirst) putChunk(body, "LIST", claimed, info, false);
    putChunk(body, "data", 16000, pcmSilence(8000), false);
    if (!listFirst) putChunk(body, "LIST", claimed, info, false);
    Bytes riff;
    putChunk(riff, "RIFF", std::uint32_t(body.size()), body, false);
    return riff;
}

// An AIFF of 8,000 mono 16-bit frames with a name chunk after its sound claiming `claimed`.
Bytes aiffWithName(std::uint32_t claimed) {
    // Channels, frames, bits, then 8,000 Hz as an 80-bit float.
    Bytes comm = {0, 1, 0, 0, 0x1F, 0x40, 0, 16, 0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};
    Bytes sound(8, 0);
    Bytes samples = pcmSilence(8000);
    sound.insert(sound.end(), samples.begin(), samples.end());
    Bytes body = {'A', 'I', 'F', 'F'};
    putChunk(body, "COMM", std::uint32_t(comm.size()), comm, true);
    putChunk(body, "SSND", std::uint32_t(sound.size()), sound, true);
    putChunk(body, "NAME", claimed, {'a', 'b'}, true);
    Bytes form;
    putChunk(form, "FORM", std::uint32_t(body.size()), body, true);
    return form;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The demuxer allocates (WAV: and clears) what a WAV or AIFF metadata chunk claims before
// reading it: one that claims more than the stream holds is not shown to it, by the audio
// file service nor by the extended one. The sound before it
// opens as it is; a stream whose audio data lies inside such a chunk is refused.
TEST(AudioFile, NoChunkClaimingMoreThanTheStreamIsAllocated) {
    constexpr std::uint32_t kClaimed = 0x60000000;  // 1.5 GB
    struct Case {
        const char* name;
        Bytes bytes;
        bool opens;
    };
    for (const auto& [name, bytes, opens] : {
             Case{"list after the data", wavWithList(kClaimed, false), true},
             Case{"list before the data", wavWithList(kClaimed, true), false},
             Case{"aiff name after the sound", aiffWithName(kClaimed), true},
         }) {
        SCOPED_TRACE(name);
        Memory memory{bytes};
        long before = peakKilobytes();
        AudioFileID file = nullptr;
        OSStatus status = openMemory(memory, &file);
        EXPECT_LT(peakKilobytes() - before, 256 * 1024) << "kilobytes more at the peak";
        if (!opens) {
            EXPECT_NE(status, noErr);
            continue;
        }
        ASSERT_EQ(status, noErr);
        UInt64 packets = 0;
        EXPECT_EQ(get(file, kAudioFilePropertyAudioDataPacketCount, packets), noErr);
        EXPECT_EQ(packets, 8000u);
        AudioFileClose(file);
        // The same as a file the extended audio file service reads (the import's sources).
        fs::path path = Fixtures::dir() / "claims-chunk";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        FSRef ref{};
        ExtAudioFileRef ext = nullptr;
        before = peakKilobytes();
        ASSERT_EQ(FSPathMakeRef(path.c_str(), &ref, nullptr), noErr);
        ASSERT_EQ(ExtAudioFileOpen(&ref, &ext), noErr);
        EXPECT_LT(peakKilobytes() - before, 256 * 1024) << "kilobytes more at the peak";
        SInt64 frames = 0;
        UInt32 size = sizeof frames;
        EXPECT_EQ(
            ExtAudioFileGetProperty(ext, kExtAudioFileProperty_FileLengthFrames, &size, &frames),
            noErr);
        EXPECT_EQ(frames, 8000);
        ExtAudioFileDispose(ext);
    }
}

// A buffer too small for the next packet: it stays next, and comes with a larger buffer.
TEST(AudioFile, APacketThatDoesNotFitWaitsForTheNextRead) {
    Memory memory{slurp(make("aac.m4a", "-c:a aac -b:a 128k"))};
    AudioFileID file = nullptr;
    ASSERT_EQ(openMemory(memory, &file), noErr);
    UInt32 max = 0;
    ASSERT_EQ(get(file, kAudioFilePropertyMaximumPacketSize, max), noErr);
    Bytes out(size_t(max) * 4);
    AudioStreamPacketDescription d[4];
    UInt32 packets = 4, bytes = 1;
    EXPECT_EQ(AudioFileReadPackets(file, false, &bytes, d, 0, &packets, out.data()),
              kAudio_ParamError);
    EXPECT_EQ(packets, 0u);
    packets = 4;
    bytes = UInt32(out.size());
    ASSERT_EQ(AudioFileReadPackets(file, false, &bytes, d, 0, &packets, out.data()), noErr);
    ASSERT_EQ(packets, 4u);
    Bytes first(out.begin(), out.begin() + bytes);
    // Room for the first packet only: one packet, the rest on the next read.
    packets = 4;
    bytes = d[0].mDataByteSize;
    ASSERT_EQ(AudioFileReadPackets(file, false, &bytes, d, 0, &packets, out.data()), noErr);
    EXPECT_EQ(packets, 1u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + bytes, first.begin()));
    packets = 3;
    UInt32 rest = UInt32(out.size());
    ASSERT_EQ(AudioFileReadPackets(file, false, &rest, d, 1, &packets, out.data()), noErr);
    EXPECT_EQ(packets, 3u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + rest, first.begin() + bytes));
    AudioFileClose(file);
}
