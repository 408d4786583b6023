// MP3s the ffmpeg command writes, decoded by a playbin whose MPEG audio parsers read
// FFmpeg's encoder tag: what comes out is what the ffmpeg command decodes from the same
// file, from its first sample (no encoder delay before it) to its last (no padding after it),
// and from the sample a seek asks for; the duration is the sound's.
#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movie/GstSupport.h"
#include "movie/Mp3EncoderTag.h"

namespace {

namespace fs = std::filesystem;
using platform::movie::GstPtr;
using Pcm = std::vector<std::int16_t>;

const fs::path& workDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "mp3tag.XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

bool ffmpeg(const std::string& arguments) {
    return std::system(("ffmpeg -nostdin -v error -y " + arguments).c_str()) == 0;
}

Pcm readPcm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    Pcm pcm(bytes.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return pcm;
}

struct Decoded {
    Pcm pcm;
    gint64 duration = -1;
};

// All that `uri` decodes to through playbin from `seek` seconds on, as the file's own
// channels and rate in 16 bits, as fast as it decodes.
Decoded decodeWithPlaybin(const std::string& uri, double seek) {
    Decoded out;
    GstPtr<GstElement> playbin(
        GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr))));
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstCaps* caps = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved");
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    g_object_set(playbin.get(), "uri", uri.c_str(), "audio-sink", sink, "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    platform::movie::readFfmpegEncoderTags(playbin.get());
    auto settled = [&] {
        return gst_element_get_state(playbin.get(), nullptr, nullptr, 60 * GST_SECOND) ==
               GST_STATE_CHANGE_SUCCESS;
    };
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    if (settled() && seek > 0) {
        auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        gst_element_seek_simple(playbin.get(), GST_FORMAT_TIME, flags,
                                static_cast<gint64>(seek * GST_SECOND));
        settled();
    }
    gst_element_query_duration(playbin.get(), GST_FORMAT_TIME, &out.duration);
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 60 * GST_SECOND)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        std::size_t at = out.pcm.size();
        out.pcm.resize(at + gst_buffer_get_size(buffer) / 2);
        gst_buffer_extract(buffer, 0, out.pcm.data() + at, (out.pcm.size() - at) * 2);
        gst_sample_unref(sample);
    }
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return out;
}

struct Case {
    const char* name;
    const char* encode;  // ffmpeg's options after the input
    const char* scheme;  // file: is pulled through the parser, pushfile: pushed (as http: is)
    double seek;
    int rate;
};

class Mp3EncoderTag : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::movie::ensureGStreamer(nullptr)); }
    static void TearDownTestSuite() { fs::remove_all(workDir()); }
};

TEST_P(Mp3EncoderTag, PlaybinDecodesWhatFfmpegDecodesFromTheSampleAsked) {
    const Case& c = GetParam();
    fs::path mp3 = workDir() / (std::string(c.name) + ".mp3");
    fs::path reference = workDir() / (std::string(c.name) + ".pcm");
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=f=700:d=1.5:sample_rate=" + std::to_string(c.rate) + " " +
                       c.encode + " '" + mp3.string() + "'"));
    ASSERT_TRUE(ffmpeg("-i '" + mp3.string() + "' -ss " + std::to_string(c.seek) + " -f s16le '" +
                       reference.string() + "'"));
    Pcm expected = readPcm(reference);
    ASSERT_FALSE(expected.empty());

    Decoded decoded = decodeWithPlaybin(std::string(c.scheme) + "://" + mp3.string(), c.seek);
    ASSERT_EQ(expected.size(), decoded.pcm.size()) << "samples";
    // The same decoder behind both; GStreamer's conversion to 16 bits dithers by one step.
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        worst = std::max(worst, std::abs(expected[i] - decoded.pcm[i]));
    }
    EXPECT_LE(worst, 2) << "largest difference of a sample";
    EXPECT_NEAR(1.5, decoded.duration / 1e9, 1e-4) << "duration";
}

INSTANTIATE_TEST_SUITE_P(
    FfmpegMp3s, Mp3EncoderTag,
    testing::Values(Case{"cbr_stereo", "-ac 2 -b:a 192k", "file", 0, 44100},
                    Case{"cbr_stereo_pushed", "-ac 2 -b:a 192k", "pushfile", 0, 44100},
                    Case{"cbr_stereo_seek", "-ac 2 -b:a 192k", "file", 1, 44100},
                    Case{"cbr_stereo_pushed_seek", "-ac 2 -b:a 192k", "pushfile", 1, 44100},
                    Case{"vbr_mono_48k", "-q:a 4", "file", 0, 48000},
                    Case{"mpeg2_22k_seek", "-b:a 48k", "file", 1, 22050}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
