// Movie times, whole seconds for Java, URLs from texts, a late pipeline in words.
#include <gtest/gtest.h>

#include "SecondsFromTime.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "movie/GstSupport.h"
#include "movie/MovieTime.h"
#include "movie/PipelineStates.h"

using namespace platform::movie;

// Runs tables of inputs against small conversions: times to whole seconds and to intervals, texts
// to URLs, and a half-started pipeline to a line naming the elements it waits for. The first two
// tests work on values alone; the last starts GStreamer and builds real pipelines. The loops go on
// after a failed EXPECT, but a failed ASSERT ends its test.
TEST(MovieTime, SecondsAreCutTowardZeroAndIndefiniteIsMinusOne) {
    struct Case {
        QTTime time;
        int seconds;
    } cases[] = {
        {QTMakeTimeWithTimeInterval(59.9), 59},
        {QTMakeTimeWithTimeInterval(4.5), 4},
        {QTMakeTimeWithTimeInterval(0.999), 0},
        {QTMakeTimeWithTimeInterval(-1.5), -1},
        {QTMakeTime(600, 600), 1},
        {QTMakeTime(5, 0), -1},  // no time scale
        {QTIndefiniteTime(), -1},
    };
    // -1 has two meanings here: -1.5 cut toward zero gives it, and so does a time without a scale
    // or an indefinite one.
    for (const Case& c : cases) {
        EXPECT_EQ(c.seconds, secondsFromTime(c.time))
            << c.time.timeValue << "/" << c.time.timeScale;
    }
    // Starts at a value no conversion below gives, so a write by the failing call would show.
    double seconds = 7;
    EXPECT_FALSE(QTGetTimeInterval(QTIndefiniteTime(), &seconds));
    EXPECT_EQ(7, seconds) << "left untouched";
    ASSERT_TRUE(QTGetTimeInterval(QTMakeTimeWithTimeInterval(12.5), &seconds));
    EXPECT_DOUBLE_EQ(12.5, seconds);
}

TEST(URL, OnlyWellFormedAbsoluteTextsMakeAURL) {
    struct Case {
        const char16_t* text;
        bool valid;
        const char* scheme;
    } cases[] = {
        {u"http://127.0.0.1:8080/a.mp3", true, "http"},
        {u"HTTPS://example.org/x?y=1#z", true, "https"},
        {u"file:///tmp/a%20b.mp3", true, "file"},
        {u"ht tp://x", false, ""},
        {u"http://x/a b.mp3", false, ""},
        {u"http://x/%zz", false, ""},
        {u"http://x/\u00e9", false, ""},
        {u"/tmp/a.mp3", false, ""},
        {u"[null]", false, ""},
        {u"", false, ""},
        {u"1http://x", false, ""},
    };
    for (const Case& c : cases) {
        auto url = platform::URL::URLWithString(c.text);
        EXPECT_EQ(c.valid, url.has_value()) << platform::toUtf8(c.text);
        // The scheme is compared only where a URL was both expected and made, so an empty optional
        // is never dereferenced.
        if (url && c.valid) {
            EXPECT_EQ(c.scheme, url->scheme());
        }
    }
}

// A pipeline late to preroll names the elements it waits for: here a sink that has had no
// data yet, inside its pipeline; nothing once a pipeline has prerolled.
TEST(PipelineStates, NamesTheElementsNotYetPausedWithTheStateTheyAreGoingTo) {
    std::optional<MovieError> error;
    ASSERT_TRUE(ensureGStreamer(&error));
    struct Case {
        const char* pipeline;
        const char* late;
    } cases[] = {
        {"appsrc name=in ! fakesink name=out",
         "fakesink out READY>PAUSED, pipeline p READY>PAUSED"},
        {"fakesrc ! fakesink", ""},
    };
    for (const Case& c : cases) {
        GError* parseError = nullptr;
        GstElement* pipeline = gst_parse_launch(c.pipeline, &parseError);
        ASSERT_TRUE(pipeline) << (parseError ? parseError->message : "");
        // The expected text contains the pipeline's name, which GStreamer would otherwise number
        // itself.
        gst_element_set_name(pipeline, "p");
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        // fakesrc feeds its sink, so this unlimited wait ends at preroll. The appsrc is never
        // given data: the same wait would hang there, so a row with a `late` text skips it.
        if (!*c.late) gst_element_get_state(pipeline, nullptr, nullptr, GST_CLOCK_TIME_NONE);
        std::string late = unprerolledElements(pipeline);
        EXPECT_EQ(c.late, late) << c.pipeline;
        // GStreamer wants an element back in NULL before its last reference goes.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
}
