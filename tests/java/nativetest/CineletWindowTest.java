package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static nativetest.Screen.eventually;
import static nativetest.VideoWindow.*;
import static org.junit.jupiter.api.Assertions.*;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Point;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** What the user sees of the video view in a real Frame on the private X server. */
class CineletWindowTest {
    private static VideoWindow loaded(int width, int height, String video, boolean controller) {
        VideoWindow window = new VideoWindow(width, height);
        window.send(MSG_SET_CONTROLLER_VISIBLE, String.valueOf(controller));
        window.send(MSG_LOAD_FILE, TestVideos.path(video));
        return window;
    }

    @ParameterizedTest
    @ValueSource(strings = {"colours.mp4", "colours.webm"})
    void theVideoShowsInsideTheCanvasChangesOnTimeAndFollowsAResize(String video) {
        try (VideoWindow w = loaded(400, 300, video, false)) {
            assertTrue(w.shows(200, 150, RED), () -> "centre: " + w.pixel(200, 150));
            // Left and right of the Canvas: the Frame's own white, untouched.
            assertTrue(near(w.pixel(-3, 150), Color.WHITE), () -> "left of it: " + w.pixel(-3, 150));
            assertTrue(near(w.pixel(403, 150), Color.WHITE), () -> "right of it: " + w.pixel(403, 150));
            long start = System.nanoTime();
            w.send(MSG_PLAY, null);
            // Each colour shows while the movie's own clock is in its second (the picture may
            // lag the clock by a frame or two), and not before that much time has passed.
            assertShownInItsSecond(w, LIME, 1);
            assertTrue((System.nanoTime() - start) / 1e9 > 0.8, "lime too early");
            assertShownInItsSecond(w, BLUE, 2);
            assertTrue((System.nanoTime() - start) / 1e9 > 1.8, "blue too early");

            w.resize(600, 300);  // 4:3 in 600x300: 400 wide, in the middle
            assertTrue(w.shows(450, 150, BLUE), () -> "right half after resize: " + w.pixel(450, 150));
            assertTrue(w.shows(60, 150, BLACK), () -> "left bar after resize: " + w.pixel(60, 150));
            assertTrue(near(w.pixel(603, 150), Color.WHITE));
        }
    }

    /** Waits for the colour at the centre; the movie's whole seconds around the sight of it hold `second`. */
    private static void assertShownInItsSecond(VideoWindow w, Color colour, int second) {
        long deadline = System.nanoTime() + Screen.HANG_MILLIS * 1_000_000;
        while (System.nanoTime() < deadline) {
            int before = w.query(MSG_GET_POSITION);
            Color seen = w.pixel(200, 150);
            int after = w.query(MSG_GET_POSITION);
            if (near(seen, colour)) {
                assertTrue(before <= second + 1 && after >= second,
                           seen + " shown between the movie's seconds " + before + " and " + after);
                return;
            }
            Screen.sleep(20);
        }
        fail("never " + colour + ": " + w.pixel(200, 150));
    }

    @Test
    void aspectRatioOnLetterboxesAndOffStretches() {
        try (VideoWindow w = loaded(640, 360, "colours.mp4", false)) {  // 16:9 around 4:3
            assertTrue(w.shows(320, 180, RED));
            String[][] cases = {{"true", "bars"}, {"false", "stretched"}, {"True", "stretched"},
                                {"true", "bars"}};
            for (String[] c : cases) {
                w.send(MSG_SET_PRESERVE_ASPECT_RATIO, c[0]);
                Color expected = c[1].equals("bars") ? BLACK : RED;
                for (int x : new int[] {40, 600}) {
                    assertTrue(w.shows(x, 180, expected), () -> c[0] + " at " + x + ": " + w.pixel(x, 180));
                }
                assertTrue(w.shows(320, 180, RED));
            }
        }
    }

    @Test
    void message14ShowsAndHidesTheControllerBar() {
        try (VideoWindow w = loaded(400, 300, "colours.mp4", true)) {
            w.send(MSG_SET_PRESERVE_ASPECT_RATIO, "false");
            assertTrue(w.shows(200, 100, RED));
            int[] xs = {3, 396};  // beside the button and beside the volume: the bar's colour
            String[] contents = {"false", "true", "nonsense", "true", null};
            for (String content : contents) {
                boolean visible = "true".equals(content);
                w.send(MSG_SET_CONTROLLER_VISIBLE, content);
                for (int x : xs) {
                    assertTrue(w.shows(x, 297, visible ? BAR : RED),
                               () -> content + " at " + x + ": " + w.pixel(x, 297));
                }
            }
        }
    }

    @Test
    void theBarsPlayButtonPlaysAndPausesAndItsSliderSeeks() {
        try (VideoWindow w = loaded(400, 300, "colours.mp4", true)) {
            w.send(MSG_SET_PRESERVE_ASPECT_RATIO, "false");
            assertTrue(w.shows(200, 100, RED));
            Point o = w.origin();
            int barRow = 300 - barHeight(w) / 2;
            int barY = o.y + barRow;
            Xdo.click(o.x + 20, barY, 1);
            assertTrue(eventually(() -> w.query(MSG_GET_STATE) == 1, Screen.HANG_MILLIS), "playing after a click");
            assertTrue(w.shows(200, 100, LIME));
            Xdo.click(o.x + 20, barY, 1);
            assertTrue(eventually(() -> w.query(MSG_GET_STATE) == 2, Screen.HANG_MILLIS), "paused after a second click");

            // Back to the start (the movie played for as long as the clicks took), so the
            // slider's knob sits at its left end (0 s); dragged to 95 % of its trough (3 s).
            w.send(MSG_SET_POSITION, "0");
            assertTrue(w.shows(200, 100, RED), () -> "after the seek to 0: " + w.pixel(200, 100));
            int[][] seen = {slider(w, barRow)};
            assertTrue(eventually(() -> {
                int[] now = slider(w, barRow);
                boolean still = now[0] == seen[0][0];
                seen[0] = now;
                return still && w.query(MSG_GET_POSITION) == 0;
            }, Screen.HANG_MILLIS), "the knob came to rest at the start");
            int[] slider = seen[0];
            int target = slider[0] + (slider[1] - slider[0]) * 95 / 100;
            Xdo.drag(o.x + slider[0], barY, o.x + target, barY);
            assertTrue(w.shows(200, 100, BLUE), () -> "after the drag: " + w.pixel(200, 100));
            assertEquals(2, w.query(MSG_GET_POSITION), "position after the drag");
            assertEquals(2, w.query(MSG_GET_STATE), "state after the drag");
            Xdo.drag(o.x + target, barY, o.x + slider[0] - 20, barY);  // past the start: 0 s
            assertTrue(w.shows(200, 100, RED), () -> "dragged back: " + w.pixel(200, 100));
            assertEquals(0, w.query(MSG_GET_POSITION), "position dragged back");
        }
    }

    @Test
    void fullScreenCoversTheScreenAndEscapeOrAnythingButTrueReturns() {
        try (VideoWindow w = loaded(200, 150, "colours.mp4", false)) {
            w.send(MSG_SET_PRESERVE_ASPECT_RATIO, "false");
            assertTrue(w.shows(100, 75, RED));
            Dimension screen = java.awt.Toolkit.getDefaultToolkit().getScreenSize();
            int[][] corners = {{2, 2}, {screen.width - 3, 2}, {2, screen.height - 3},
                               {screen.width - 3, screen.height - 3}};
            assertFalse(near(screenPixel(corners[3][0], corners[3][1]), RED));
            for (String leave : new String[] {"Escape", "True", "false"}) {
                w.send(MSG_SET_FULL_SCREEN, "true");
                for (int[] c : corners) {
                    assertTrue(eventually(() -> near(screenPixel(c[0], c[1]), RED), Screen.HANG_MILLIS),
                               () -> "corner " + c[0] + "," + c[1] + ": " + screenPixel(c[0], c[1]));
                }
                if (leave.equals("Escape")) {
                    Xdo.key("Escape");
                } else {
                    w.send(MSG_SET_FULL_SCREEN, leave);
                }
                assertTrue(eventually(() -> !near(screenPixel(corners[3][0], corners[3][1]), RED), Screen.HANG_MILLIS),
                           () -> leave + " left full screen");
                assertTrue(w.shows(100, 75, RED), () -> "back in the Canvas after " + leave);
            }
            // Outside full screen Escape and other keys change nothing.
            Point o = w.origin();
            Xdo.click(o.x + 100, o.y + 75, 1);
            Xdo.key("Escape");
            Xdo.key("f");
            Xdo.key("space");
            assertTrue(w.shows(100, 75, RED));
            assertEquals(2, w.query(MSG_GET_STATE));
        }
    }

    @Test
    void message15OffersTheContextMenuOrNot() {
        try (VideoWindow w = loaded(400, 300, "colours.mp4", false)) {
            w.send(MSG_SET_PRESERVE_ASPECT_RATIO, "false");
            assertTrue(w.shows(200, 150, RED));
            Point o = w.origin();
            // The menu opens down and right of the pointer, over the video.
            String[] contents = {"true", "false", "TRUE", "true"};
            for (String content : contents) {
                w.send(MSG_SET_CONTEXT_MENU, content);
                assertTrue(MainThreadProbe.drain(), "no main thread");  // the message ran before the click
                Xdo.click(o.x + 100, o.y + 80, 3);
                boolean menu = content.equals("true");
                // A menu is waited for as long as a hang allows; no menu, for a while.
                boolean seen = eventually(() -> !near(w.pixel(140, 95), RED), menu ? Screen.HANG_MILLIS : 1500);
                assertEquals(menu, seen, () -> content + ": menu " + (seen ? "seen" : "not seen"));
                if (seen) {
                    Xdo.key("Escape");
                    assertTrue(w.shows(140, 95, RED), "the menu closes");
                }
            }
        }
    }

    @Test
    void aFailedLoadLeavesTheViewEmpty() {
        try (VideoWindow w = loaded(400, 300, "colours.mp4", false)) {
            assertTrue(w.shows(200, 150, RED));
            w.send(MSG_LOAD_FILE, "/no/such/movie.mp4");
            assertTrue(w.shows(200, 150, BLACK), () -> "after the failed load: " + w.pixel(200, 150));
            assertTrue(Screen.eventually(() -> w.query(MSG_GET_STATE) == 0, 5000), "the view empties");
            assertEquals(-1, w.query(MSG_GET_DURATION));
        }
    }

    private static int barHeight(VideoWindow w) {
        for (int y = 299; y > 200; y--) {
            if (near(w.pixel(2, y), RED)) return 299 - y;
        }
        throw new AssertionError("no controller bar at the bottom");
    }

    /** The slider's knob (white) and the end of its trough (light) on the bar's middle row. */
    private static int[] slider(VideoWindow w, int row) {
        int knob = -1;
        for (int x = 45; x < 380 && knob < 0; x++) {  // right of the play button
            if (w.pixel(x, row).getRed() > 200) knob = x;
        }
        assertTrue(knob > 0, "no slider knob on the bar");
        int end = knob;
        for (int x = knob, gap = 0; x < 390 && gap < 6; x++) {
            boolean light = w.pixel(x, row).getRed() > 150;
            gap = light ? 0 : gap + 1;
            if (light) end = x;
        }
        return new int[] {knob + 6, end};
    }
}
