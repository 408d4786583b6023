// Movie times, whole seconds for Java, URLs from texts.
#include <gtest/gtest.h>

#include "SecondsFromTime.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "movie/MovieTime.h"

using namespace platform::movie;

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
    for (const Case& c : cases) {
        EXPECT_EQ(c.seconds, secondsFromTime(c.time))
            << c.time.timeValue << "/" << c.time.timeScale;
    }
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
        if (url && c.valid) {
            EXPECT_EQ(c.scheme, url->scheme());
        }
    }
}
