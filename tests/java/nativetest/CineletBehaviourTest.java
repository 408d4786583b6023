package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static nativetest.Screen.eventually;
import static nativetest.VideoWindow.*;
import static org.junit.jupiter.api.Assertions.*;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.Test;

/** The video view's commands, queries and its one callback, in real Frames. */
class CineletBehaviourTest {
    private static final int X = 200, Y = 150;  // the middle of a 400x300 view

    private static VideoWindow window() {
        VideoWindow w = new VideoWindow(400, 300);
        w.send(MSG_SET_CONTROLLER_VISIBLE, "false");
        return w;
    }

    private static boolean answers(VideoWindow w, int query, int expected) {
        return eventually(() -> w.query(query) == expected, Screen.HANG_MILLIS);
    }

    @Test
    void queriesAnswerWholeSecondsPercentAndStates() {
        try (VideoWindow w = window()) {
            // No movie yet.
            assertEquals(-1, w.query(MSG_GET_DURATION));
            assertEquals(-1, w.query(MSG_GET_POSITION));
            assertEquals(0, w.query(MSG_GET_VOLUME));
            assertEquals(0, w.query(MSG_GET_STATE));

            w.send(MSG_LOAD_FILE, TestVideos.path("long.mp4"));  // 59.9 s
            assertTrue(answers(w, MSG_GET_DURATION, 59), () -> "duration " + w.query(MSG_GET_DURATION));
            assertEquals(2, w.query(MSG_GET_STATE));
            w.send(MSG_SET_POSITION, "12.5");
            assertTrue(answers(w, MSG_GET_POSITION, 12), () -> "position " + w.query(MSG_GET_POSITION));
            Screen.sleep(300);
            assertEquals(12, w.query(MSG_GET_POSITION), "paused: the position stays");

            String[][] volumes = {{"50", "50"}, {"150", "150"}, {"-20", "-20"}, {"75.5", "75"},
                                  {"12abc", "12"}, {"abc", "0"}, {null, "0"}, {"100", "100"}};
            for (String[] v : volumes) {
                w.send(MSG_SET_VOLUME, v[0]);
                int expected = Integer.parseInt(v[1]);
                assertTrue(answers(w, MSG_GET_VOLUME, expected), () -> v[0] + " reads " + w.query(MSG_GET_VOLUME));
            }

            w.send(MSG_PLAY, null);
            assertTrue(answers(w, MSG_GET_STATE, 1));
            assertTrue(eventually(() -> w.query(MSG_GET_POSITION) >= 13, Screen.HANG_MILLIS), "plays on from 12.5 s");
            w.send(MSG_PAUSE, null);
            assertTrue(answers(w, MSG_GET_STATE, 2));
            w.send(MSG_CLOSE, null);
            assertTrue(answers(w, MSG_GET_STATE, 0));
            assertEquals(-1, w.query(MSG_GET_DURATION));
            assertTrue(w.shows(X, Y, BLACK), "closed: the view is empty");
            w.send(MSG_PLAY, null);  // no movie: nothing to see
            Screen.sleep(300);
            assertEquals(0, w.query(MSG_GET_STATE));
            assertTrue(w.shows(X, Y, BLACK));
        }
    }

    @Test
    void playWaitsUntilTheMovieCanPlayAndPauseOrASecondLoadCancelsIt() throws Exception {
        Path videos = Path.of(TestVideos.path("colours.mp4")).getParent();
        String[] endings = {"plays", "pause", "second load"};
        for (String ending : endings) {
            try (MediaServer server = new MediaServer(videos); VideoWindow w = window()) {
                w.send(MSG_LOAD_URL, server.url("held/colours.mp4"));
                w.send(MSG_PLAY, null);
                Screen.sleep(500);
                assertEquals(0, w.query(MSG_GET_POSITION), ending + ": nothing plays while loading");
                assertEquals(2, w.query(MSG_GET_STATE), ending + ": not playing while loading");
                assertTrue(near(w.pixel(X, Y), BLACK), ending + ": nothing shown while loading");
                if (ending.equals("pause")) w.send(MSG_PAUSE, null);
                if (ending.equals("second load")) {
                    w.send(MSG_LOAD_FILE, TestVideos.path("colours.webm"));
                    assertTrue(w.shows(X, Y, RED), "the second movie shows");
                }
                server.openHeld();
                if (ending.equals("plays")) {
                    assertTrue(w.shows(X, Y, LIME), () -> "played once loaded: " + w.pixel(X, Y));
                    assertEquals(1, w.query(MSG_GET_STATE));
                } else {
                    assertTrue(w.shows(X, Y, RED), ending + ": the first frame shows");
                    Screen.sleep(1500);
                    assertTrue(near(w.pixel(X, Y), RED), () -> ending + ": still the first frame: " + w.pixel(X, Y));
                    assertEquals(2, w.query(MSG_GET_STATE), ending);
                    assertEquals(0, w.query(MSG_GET_POSITION), ending);
                }
            }
        }
    }

    @Test
    void theEndIsToldOnceAndOnlyToItsOwnView() {
        List<String> first = new CopyOnWriteArrayList<>();
        List<String> second = new CopyOnWriteArrayList<>();
        Cinelet a = new Cinelet();
        Cinelet b = new Cinelet();
        a.addListener((m, t) -> first.add(m + ":" + t + ":" + Thread.currentThread().getName()));
        b.addListener((m, t) -> second.add(m + ":" + t));
        try (VideoWindow wa = new VideoWindow(a, 40, 40, 320, 240);
             VideoWindow wb = new VideoWindow(b, 500, 40, 320, 240)) {
            wa.send(MSG_LOAD_FILE, TestVideos.path("colours.mp4"));
            wb.send(MSG_LOAD_FILE, TestVideos.path("colours.webm"));
            assertTrue(answers(wb, MSG_GET_DURATION, 3));
            wa.send(MSG_PLAY, null);
            assertTrue(eventually(() -> !first.isEmpty(), Screen.HANG_MILLIS), "the end of the first movie");
            Screen.sleep(1000);
            assertEquals(1, first.size(), first::toString);
            assertTrue(first.get(0).startsWith("0:null:"), first::toString);
            assertEquals(List.of(), second);
            assertEquals(2, wa.query(MSG_GET_STATE), "stopped at its end");

            wb.send(MSG_PLAY, null);
            assertTrue(eventually(() -> !second.isEmpty(), Screen.HANG_MILLIS), "the end of the second movie");
            Screen.sleep(500);
            assertEquals(List.of("0:null"), second);
            assertEquals(1, first.size());
        }
    }

    @Test
    void aViewReleasedInsideItsEndCallbackGoesQuietly() {
        Cinelet view = new Cinelet();
        List<Long> handles = new CopyOnWriteArrayList<>();
        view.addListener((m, t) -> {
            view.release();
            handles.add(view.counterpart());
        });
        try (VideoWindow w = new VideoWindow(view, 40, 40, 320, 240)) {
            w.send(MSG_LOAD_FILE, TestVideos.path("colours.mp4"));
            w.send(MSG_PLAY, null);
            assertTrue(eventually(() -> !handles.isEmpty(), Screen.HANG_MILLIS), "the end of the movie");
            assertEquals(List.of(0L), handles);
            assertEquals(0, w.query(MSG_GET_STATE));
        }
        try (VideoWindow w = window()) {  // the process goes on as before
            w.send(MSG_LOAD_FILE, TestVideos.path("colours.webm"));
            assertTrue(w.shows(X, Y, RED));
        }
    }
}
