// The movie view in a plain GTK window on the private X server, with movies on the
// private sound server: what the screen shows, read back from the root window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "foundation/Text.h"
#include "movie/Movie.h"
#include "movie/MovieView.h"
#include "ui/MainThread.h"

using namespace std::chrono_literals;
using platform::movie::Movie;
using platform::movie::MovieError;
using platform::movie::MovieView;
using platform::ui::performOnMainThread;

namespace {

// Puts a movie view in an undecorated window at a known screen position, loads a video into it and
// samples single screen pixels until the expected colour appears. The GTK and GDK calls made here
// go through performOnMainThread, while the polling sleeps on the test's own thread, so the main
// loop can draw between samples. The tests construct the view before the window, so the window is
// destroyed first and lets go of the view's widget while the view still exists.
struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Each channel may be off by up to 39, which allows for colours shifted by video coding. kBar is
// still told from kBlack, as its 48 per channel is over the limit.
bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

constexpr Rgb kRed{255, 0, 0}, kLime{0, 255, 0}, kBlack{0, 0, 0}, kBar{0x30, 0x30, 0x30};

Rgb pixelAt(int x, int y) {
    Rgb colour{-1, -1, -1};
    // The final true makes the call wait for the lambda, which writes to a local of this function
    // by reference.
    performOnMainThread(
        [&] {
            GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
            if (!shot) return;
            const guchar* p = gdk_pixbuf_get_pixels(shot);
            colour = {p[0], p[1], p[2]};
            g_object_unref(shot);
        },
        true);
    return colour;
}

// Asks done() before looking at the clock, so it runs at least once whatever the limit. The limit
// is checked only between calls: a slow done() can overrun it.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = 60s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool shows(int x, int y, Rgb colour, std::chrono::milliseconds limit = 60s) {
    return eventually([&] { return near(pixelAt(x, y), colour); }, limit);
}

// An indefinite time leaves `seconds` untouched and so counts as 0.
double secondsOf(const Movie& movie) {
    double seconds = 0;
    platform::movie::QTGetTimeInterval(movie.currentTime(), &seconds);
    return seconds;
}

std::string video(const char* name) {
    const char* dir = std::getenv("MELOTRAX_TEST_VIDEOS");
    return std::string(dir ? dir : ".") + "/" + name;
}

// A window without decorations at a fixed place on the screen, holding the view.
class Window {
public:
    Window(MovieView& view, int width, int height) {
        performOnMainThread(
            [&] {
                // A popup window bypasses the window manager, which could otherwise move or
                // decorate it and spoil the pixel positions worked out from kX and kY.
                window_ = gtk_window_new(GTK_WINDOW_POPUP);
                gtk_window_move(GTK_WINDOW(window_), kX, kY);
                gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
                gtk_container_add(GTK_CONTAINER(window_), view.widget());
                gtk_widget_show_all(window_);
            },
            true);
    }
    // Takes the view out first, as the bridge does: the view outlives its window.
    ~Window() {
        performOnMainThread(
            [&] {
                if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_))) {
                    // Destroying a GTK window destroys the children still in it, so the widget has
                    // to be out before the next call.
                    gtk_container_remove(GTK_CONTAINER(window_), child);
                }
                gtk_widget_destroy(window_);
            },
            true);
    }
    void resize(int width, int height) {
        performOnMainThread([&] { gtk_window_resize(GTK_WINDOW(window_), width, height); }, true);
    }

    static constexpr int kX = 100, kY = 80;

private:
    GtkWidget* window_ = nullptr;
};

// The movie gets the view's video output when it is created, before the view gets the movie. A
// failed load is recorded here and returns null, so callers assert on the result before using it.
std::shared_ptr<Movie> load(MovieView& view, const char* name) {
    std::optional<MovieError> error;
    auto movie = Movie::movieWithFile(platform::fromUtf8(video(name)), &error, view.videoOutput());
    EXPECT_TRUE(movie) << (error ? error->description() : "no movie");
    view.setMovie(movie);
    return movie;
}

class MovieViewTest : public ::testing::Test {
protected:
    // A fatal failure here keeps googletest from running the test's body.
    void SetUp() override { ASSERT_TRUE(platform::ui::startMainThread()); }
};

}  // namespace

TEST_F(MovieViewTest, EachCodecShowsItsColoursAtTheirTimes) {
    for (const char* name : {"colours.mp4", "colours.webm"}) {
        SCOPED_TRACE(name);
        MovieView view;
        Window window(view, 320, 280);
        view.setControllerVisible(false);
        auto movie = load(view, name);
        ASSERT_TRUE(movie);
        int cx = Window::kX + 160, cy = Window::kY + 140;
        EXPECT_TRUE(shows(cx, cy, kRed)) << pixelAt(cx, cy);  // the first frame, before play
        auto start = std::chrono::steady_clock::now();
        movie->play();
        // Lime shows while the movie's own clock is in its second, however late a busy
        // machine shows it (the picture may lag the clock by a frame or two).
        double before = 0, after = 0;
        // The movie's clock is read on both sides of the pixel, so the sample was taken somewhere
        // between `before` and `after`. A slow read only widens that span: 0.98 to 1.03 passes
        // both checks below, while 0.90 to 0.95 fails as too early.
        ASSERT_TRUE(eventually([&] {
            before = secondsOf(*movie);
            bool lime = near(pixelAt(cx, cy), kLime);
            after = secondsOf(*movie);
            return lime;
        })) << pixelAt(cx, cy);
        EXPECT_GE(after, 1.0) << "lime before its second";
        EXPECT_LT(before, 2.2) << "lime after its second";
        double changedAfter =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Checked by wall clock too, so a movie whose clock and picture both race ahead fails.
        // Lime is due after one second; 0.2 is slack.
        EXPECT_GT(changedAfter, 0.8);
    }
}

TEST_F(MovieViewTest, LetterboxesOrStretchesAndFollowsAResize) {
    MovieView view;
    view.setControllerVisible(false);
    Window window(view, 640, 360);  // 16:9 around a 4:3 video: 480 wide, bars of 80
    auto movie = load(view, "colours.mp4");
    ASSERT_TRUE(movie);
    // The picture covers 80 to 560 of the window's width, so 40 is the middle of the left bar and
    // 320 the middle of the picture.
    int bar = Window::kX + 40, middle = Window::kX + 320, y = Window::kY + 180;
    EXPECT_TRUE(shows(middle, y, kRed));
    EXPECT_TRUE(shows(bar, y, kBlack)) << pixelAt(bar, y);
    view.setPreservesAspectRatio(false);
    EXPECT_TRUE(shows(bar, y, kRed)) << pixelAt(bar, y);
    view.setPreservesAspectRatio(true);
    EXPECT_TRUE(shows(bar, y, kBlack)) << pixelAt(bar, y);

    window.resize(800, 360);  // still 480 wide, now in the middle of 800
    // The picture now covers 160 to 640. At 120 there was picture before the resize, so black
    // there shows that the layout moved; 700 lies in the new right bar, beyond the old window's
    // edge.
    int newBar = Window::kX + 120;
    EXPECT_TRUE(shows(newBar, y, kBlack)) << pixelAt(newBar, y);
    EXPECT_TRUE(shows(Window::kX + 400, y, kRed));
    EXPECT_TRUE(shows(Window::kX + 700, y, kBlack));
}

TEST_F(MovieViewTest, ControllerBarShowsAndHides) {
    MovieView view;
    view.setPreservesAspectRatio(false);
    Window window(view, 400, 300);
    auto movie = load(view, "colours.mp4");
    ASSERT_TRUE(movie);
    // Between the play button and the time: the slider's trough or the bar's colour,
    // neither of which is the video.
    int x = Window::kX + 200, y = Window::kY + 300 - 3;
    EXPECT_TRUE(eventually([&] { return !near(pixelAt(x, y), kRed); })) << pixelAt(x, y);
    int corner = Window::kX + 395;
    EXPECT_TRUE(shows(corner, y, kBar)) << pixelAt(corner, y);
    // Without the bar the stretched picture reaches the bottom edge, so the same two points must
    // turn red.
    view.setControllerVisible(false);
    EXPECT_TRUE(shows(x, y, kRed)) << pixelAt(x, y);
    EXPECT_TRUE(shows(corner, y, kRed)) << pixelAt(corner, y);
    view.setControllerVisible(true);
    EXPECT_TRUE(shows(corner, y, kBar)) << pixelAt(corner, y);
}

TEST_F(MovieViewTest, FullScreenCoversTheScreenAndComesBack) {
    MovieView view;
    view.setControllerVisible(false);
    view.setPreservesAspectRatio(false);
    Window window(view, 200, 150);
    auto movie = load(view, "colours.mp4");
    ASSERT_TRUE(movie);
    GdkRectangle screen{};
    performOnMainThread(
        [&] {
            GdkDisplay* display = gdk_display_get_default();
            gdk_monitor_get_geometry(gdk_display_get_monitor(display, 0), &screen);
        },
        true);
    int farX = screen.width - 5, farY = screen.height - 5;
    EXPECT_TRUE(shows(Window::kX + 100, Window::kY + 75, kRed));
    // Red here beforehand would make the full-screen check below meaningless.
    EXPECT_FALSE(near(pixelAt(farX, farY), kRed));
    EXPECT_FALSE(view.isInFullScreenMode());

    view.enterFullScreenMode();
    // The mode is read without polling, so it must have changed when the call returns; only the
    // screen may follow later.
    EXPECT_TRUE(view.isInFullScreenMode());
    EXPECT_TRUE(shows(farX, farY, kRed)) << pixelAt(farX, farY);
    EXPECT_TRUE(shows(5, 5, kRed)) << pixelAt(5, 5);

    view.exitFullScreenMode();
    EXPECT_FALSE(view.isInFullScreenMode());
    EXPECT_TRUE(eventually([&] { return !near(pixelAt(farX, farY), kRed); }));
    // The picture must also be back at its old place in the window, not merely gone from the far
    // corner.
    EXPECT_TRUE(shows(Window::kX + 100, Window::kY + 75, kRed));
}

TEST_F(MovieViewTest, AMovieLoadedOutsideAnyWindowOpensNoWindowOfItsOwn) {
    auto toplevels = [] {
        int count = 0;
        performOnMainThread(
            [&] {
                GList* all = gtk_window_list_toplevels();
                for (GList* w = all; w; w = w->next) {
                    // Offscreen windows can be mapped without appearing on the screen, so they are
                    // left out.
                    if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
                        !GTK_IS_OFFSCREEN_WINDOW(w->data)) {
                        ++count;
                    }
                }
                // The list belongs to the caller but the windows in it do not, so only the list is
                // freed.
                g_list_free(all);
            },
            true);
        return count;
    };
    MovieView view;
    view.setControllerVisible(false);
    // Asked for before the first count, so the comparison covers only what loading the movie adds.
    view.widget();
    int before = toplevels();
    auto movie = load(view, "colours.mp4");
    ASSERT_TRUE(movie);
    // A window that must not appear can't be polled for, so a stray one is given time to be
    // mapped.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(toplevels(), before);
    // The movie was loaded while the view had no window; it must still show once the view is put
    // in one.
    Window window(view, 320, 240);
    EXPECT_TRUE(shows(Window::kX + 160, Window::kY + 120, kRed));
}
