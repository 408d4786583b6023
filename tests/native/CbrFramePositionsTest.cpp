// Frame positions computed for constant-rate MP3 streams the ffmpeg command makes: every
// frame is where a walk from the first frame finds it, and the one other place the
// padding would allow does not pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/CbrFramePositions.h"
#include "audio/MpegFrameWalk.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// 40 s of a tone and noise as a bare stream: no tag, no header frame.
Bytes makeStream(const std::string& options) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/cbrframes-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::path file = dir / "stream.mp3";
    // The two zero options matter to walk(), which takes the first four bytes of the file for a
    // frame header; a tag in front would break that.
    std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc='0.5*sin(2*PI*440*t)+0.05*random(0)'"
        ":d=40:s=44100\" -c:a libmp3lame -write_xing 0 -id3v2_version 0 -f mp3 " +
        options + " '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(file, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(dir);
    return bytes;
}

std::vector<std::int64_t> walk(const Bytes& b) {
    std::vector<std::int64_t> starts;
    // The first frame fixes the stream's shape, and every later header is measured against it.
    mpeg::StreamShape shape = mpeg::shapeOf(b.data());
    // A frame header is four bytes, so fewer than that at the end cannot start a frame.
    for (std::size_t at = 0; at + 4 <= b.size();) {
        std::size_t length = mpeg::frameLength(b.data() + at, shape);
        // Ends the walk where no frame is recognized; adding a zero length would loop forever.
        if (length == 0) break;
        starts.push_back(std::int64_t(at));
        at += length;
    }
    return starts;
}

}  // namespace

TEST(CbrFramePositions, EveryFrameIsWhereAWalkFindsIt) {
    for (const char* options :
         {"-b:a 128k", "-b:a 64k -ar 22050 -ac 1", "-b:a 24k -ar 8000", "-b:a 96k -ar 48000"}) {
        SCOPED_TRACE(options);
        Bytes stream = makeStream(options);
        std::vector<std::int64_t> starts = walk(stream);
        // Keeps the loop below from passing on next to nothing. At 44.1 kHz, 40 s in frames of
        // 1152 samples is about 1530 frames.
        ASSERT_GT(starts.size(), 100u);
        auto frames = std::int64_t(starts.size());
        auto rate = mpeg::CbrFramePositions::of(stream.data(), frames, std::int64_t(stream.size()));
        ASSERT_TRUE(rate) << "an evenly padded constant-rate stream";
        std::vector<std::int64_t> confirmed;
        int wrong = 0;
        for (std::int64_t n = 0; n < frames; ++n) {
            std::int64_t at = starts[std::size_t(n)];
            // Up to eight frames are confirmed from each position, fewer near the end: with three
            // frames left, count is 3.
            int count = int(std::min<std::int64_t>(8, frames - n));
            bool there = at >= rate->earliest(n) && at <= rate->latest(n) &&
                         rate->confirm(n, at, stream.data(), stream.size(), 0, count, confirmed);
            // Padding moves a frame by one byte: at 128 kb/s and 44.1 kHz a frame averages 417.96
            // bytes, so it is 417 or 418 long. This picks the bound the walk did not find. Where
            // both bounds agree, other equals at and there is no second place to test.
            std::int64_t other = at == rate->earliest(n) ? rate->latest(n) : rate->earliest(n);
            bool elsewhere = other != at && rate->confirm(n, other, stream.data(), stream.size(), 0,
                                                          count, confirmed);
            // Counted instead of checked one by one, so a broken formula gives one figure and not
            // thousands of failures.
            if (!there || elsewhere) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
    }
}

TEST(CbrFramePositions, AVariableRateStreamIsNotOne) {
    // A quality setting in place of a bit rate lets the encoder vary frame sizes, so no single
    // rate can predict the positions.
    Bytes stream = makeStream("-q:a 4");
    std::vector<std::int64_t> starts = walk(stream);
    ASSERT_GT(starts.size(), 100u);
    EXPECT_FALSE(mpeg::CbrFramePositions::of(stream.data(), std::int64_t(starts.size()),
                                             std::int64_t(stream.size())));
}
