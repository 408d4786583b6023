// The file player's reader started at a position: what it puts out from there equals a
// decode of the whole file from the start (ffmpeg's), to the last frame, where the
// container's trims still apply.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "JoinedMp3.h"
#include "OggRepage.h"
#include "audio/AudioFile.h"
#include "audio/graph/FileReader.h"

namespace {

namespace fs = std::filesystem;
using platform::audio::FileReader;

struct Memory {
    std::vector<char> bytes;
    std::atomic<SInt64> read{0};  // bytes handed out
};

OSStatus readMemory(void* client, SInt64 position, UInt32 count, void* buffer, UInt32* actual) {
    auto& m = *static_cast<Memory*>(client);
    auto size = SInt64(m.bytes.size());
    *actual = position >= size ? 0 : UInt32(std::min<SInt64>(count, size - position));
    std::memcpy(buffer, m.bytes.data() + position, *actual);
    m.read += *actual;
    return noErr;
}

SInt64 sizeOfMemory(void* client) {
    return SInt64(static_cast<Memory*>(client)->bytes.size());
}

std::vector<char> slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path FileReaderSeekTestDir();

class FileReaderSeek : public ::testing::TestWithParam<const char*> {
protected:
    static void TearDownTestSuite() { fs::remove_all(FileReaderSeekTestDir()); }
};

// Mono, 20 s: second k sounds at 200 + 50 k Hz.
fs::path make(const std::string& name, const std::string& options) {
    fs::path file = FileReaderSeekTestDir() / name;
    // A name with ".vbri." is made with an Xing header, then given a VBRI header instead;
    // with ".swapped.vbri." two entries of its table trade places.
    bool vbri = name.find(".vbri.") != std::string::npos;
    std::string swap = name.find(".swapped.") != std::string::npos ? " 100 swapped" : "";
    fs::path made = vbri ? fs::path(file.string() + ".xing.mp3") : file;
    std::string source = "aevalsrc='0.5*sin(2*PI*(200+50*floor(t))*t)':d=20:s=44100";
    // A name starting "joined" is four pieces encoded on their own, joined.
    if (name.rfind("joined", 0) == 0) {
        EXPECT_TRUE(joinedmp3::make(file, source, 20, 4, options)) << name;
        return file;
    }
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + source + "\" " + options +
                          " '" + made.string() + "'";
    if (vbri)
        command += std::string(" && ") + VBRI_FIXTURE + " '" + made.string() + "' '" +
                   file.string() + "'" + swap;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    if (name.rfind("repaged", 0) == 0) {
        std::vector<char> bytes = slurp(file);
        auto pages = oggfixture::repage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 2);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pages.data()), std::streamsize(pages.size()));
    }
    return file;
}

std::vector<float> ffmpegFloats(const fs::path& file) {
    fs::path out = file.string() + ".f32";
    std::string command = "ffmpeg -nostdin -v error -y -i '" + file.string() +
                          "' -f f32le -c:a pcm_f32le '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<char> bytes = slurp(out);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Everything the reader puts out, from startFrame to the end of the file (or `frames`).
std::vector<float> readFrom(AudioFileID file, const AudioStreamBasicDescription& format,
                            SInt64 startFrame, UInt64 frames = UInt64(1) << 40) {
    FileReader reader({file, format, startFrame, frames});
    std::vector<float> out, chunk(4096);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        size_t n = reader.Read(chunk.data(), chunk.size());
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(n));
        if (n == 0) {
            if (reader.Finished() && reader.Buffered() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(reader.Status(), noErr);
    return out;
}

}  // namespace

TEST_P(FileReaderSeek, FromAnyPositionAsADecodeFromTheStart) {
    std::string spec = GetParam();
    std::string name = spec.substr(0, spec.find(' '));
    std::string options = spec.substr(spec.find(' ') + 1);
    bool lossless =
        name.find(".wav") != std::string::npos || name.find(".flac") != std::string::npos ||
        name.find("alac") != std::string::npos || name.find(".aiff") != std::string::npos;
    fs::path path = make(name, options);
    std::vector<float> reference = ffmpegFloats(path);
    Memory memory{slurp(path)};
    AudioFileID file = nullptr;
    ASSERT_EQ(
        AudioFileOpenWithCallbacks(&memory, readMemory, nullptr, sizeOfMemory, nullptr, 0, &file),
        noErr);
    AudioStreamBasicDescription format{};
    UInt32 size = sizeof format;
    ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &format), noErr);
    ASSERT_EQ(format.mChannelsPerFrame, 1u);
    for (double seconds : {0.0, 1.0, 7.37, 19.5}) {
        SCOPED_TRACE(seconds);
        auto start = SInt64(seconds * format.mSampleRate);
        // From the middle of the file: the jump goes back or forward from where it stopped.
        readFrom(file, format, SInt64(12 * format.mSampleRate), UInt64(format.mSampleRate));
        SInt64 readBefore = memory.read;
        std::vector<float> got = readFrom(file, format, start);
        ASSERT_EQ(got.size(), reference.size() - size_t(start)) << "frames to the end";
        // Ogg goes by its page index: from the last half second on, little of it is read.
        if (name.find(".ogg") != std::string::npos && seconds > 19) {
            EXPECT_LT(memory.read - readBefore, SInt64(memory.bytes.size() / 4));
        }
        float worst = 0, settled = 0;  // settled: after the first 100 ms
        for (size_t i = 0; i < got.size(); ++i) {
            float d = std::fabs(got[i] - reference[size_t(start) + i]);
            worst = std::max(worst, d);
            if (i >= size_t(format.mSampleRate / 10)) settled = std::max(settled, d);
        }
        if (lossless || name.find("vorbis") != std::string::npos) {
            EXPECT_EQ(worst, 0.0f);  // Vorbis: its decoder primes itself with the packet before
        } else if (name.find("opus") != std::string::npos) {
            // Opus's decoder state only converges after a jump, past its 80 ms pre-roll.
            EXPECT_LT(settled, 0.05f) << "largest difference after 100 ms";
        } else {
            EXPECT_LT(worst, 1e-6f) << "largest difference";  // the pre-roll is enough
        }
        std::printf("%s from %.2f s: largest difference %g, after 100 ms %g\n", name.c_str(),
                    seconds, double(worst), double(settled));
    }
    AudioFileClose(file);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FileReaderSeek,
    ::testing::Values("s16.wav -c:a pcm_s16le", "be.aiff -c:a pcm_s16be", "lossless.flac -c:a flac",
                      "alac.m4a -c:a alac", "alac.caf -c:a alac",
                      "xing.mp3 -c:a libmp3lame -b:a 128k",
                      "cbr.mp3 -c:a libmp3lame -b:a 128k -write_xing 0",
                      "vbr.vbri.mp3 -c:a libmp3lame -q:a 4",
                      "vbr.swapped.vbri.mp3 -c:a libmp3lame -q:a 4",
                      "vbr.mp3 -c:a libmp3lame -q:a 4", "joined.mp3 -c:a libmp3lame -b:a 128k",
                      "aac.m4a -c:a aac -b:a 128k", "adts.aac -c:a aac -b:a 128k -f adts",
                      "vorbis.ogg -c:a libvorbis", "opus.ogg -c:a libopus -b:a 96k",
                      "repaged-vorbis.ogg -c:a libvorbis -q:a 10 -page_duration 1",
                      "repaged-opus.ogg -c:a libopus -b:a 256k -page_duration 1"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        name = name.substr(0, name.find(' '));
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

namespace {
fs::path FileReaderSeekTestDir() {
    static fs::path dir = [] {
        char tmpl[] = "/tmp/readerseek-XXXXXX";
        return fs::path(mkdtemp(tmpl));
    }();
    return dir;
}
}  // namespace
