package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The audio player's log lines and answers, from scenarios run in a child JVM. */
class AudioPlayerLogTest {
    @TempDir static Path dir;
    static Path media;

    @BeforeAll
    static void media() {
        media = Sound.sine(dir, "tone.mp3", 440, 2);
    }

    record Run(Map<String, String> results, String log) {
        void logged(String regex) {
            assertTrue(Pattern.compile(regex, Pattern.MULTILINE).matcher(log).find(),
                       "no log line matching " + regex + " in:\n" + log);
        }

        int count(String regex) {
            Matcher m = Pattern.compile(regex, Pattern.MULTILINE).matcher(log);
            int n = 0;
            while (m.find()) n++;
            return n;
        }
    }

    static Run run(Map<String, String> environment, String scenario) {
        ChildJvm.Result result = ChildJvm.run(environment, AudioPlayerScenario.class, 600, scenario,
                                              media.toString());
        assertEquals(0, result.exitCode(), "scenario failed:\n" + result.explain());
        Map<String, String> values = new HashMap<>();
        for (String line : result.stdout().split("\n")) {
            int eq = line.indexOf('=');
            if (eq > 0) values.put(line.substring(0, eq), line.substring(eq + 1));
        }
        return new Run(values, result.stderr());
    }

    static final String PREFIX = "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} java\\[\\d+:\\d+\\] ";

    @Test
    void unknownMessagesLogTheirFullNumberAndAnswerZero() {
        Run run = run(Map.of(), "unknown");
        for (int message : new int[] {12, 13, 14, 15, 16, 300}) {
            assertEquals("0", run.results().get("answer." + message), "answer to " + message);
        }
        run.logged(PREFIX + "Unknown audio player message: 16$");
        run.logged(PREFIX + "Unknown audio player message: 300$");
        assertEquals(2, run.count("Unknown audio player message"), "12 to 15 log nothing");
        run.logged(PREFIX + "Dealloc'ed audio player!$");
    }

    @Test
    void eachFailedLoadLogsItsLineAndLeavesNoMovie() {
        Run run = run(Map.of(), "failures");
        for (int i = 0; i < 6; i++) {
            assertEquals("0 -1 -1", run.results().get("failure." + i), "state, duration, position after failure " + i);
        }
        run.logged(PREFIX + "QTKitAudio file loading error: Resource not found\\..*No such file.*missing\\.mp3.* \\(from "
                   + Pattern.quote(dir.resolve("missing.mp3").toString()) + "\\)$");
        run.logged(PREFIX + "loadMovieFromFile\\(\\) - START, filename=\\[null\\]$");
        run.logged(PREFIX + "QTKitAudio file loading error: .+ \\(from \\[null\\]\\)$");
        run.logged(PREFIX + "QTKitAudio URL loading error: No valid URL was given \\(from \\(null\\)\\)$");
        run.logged(PREFIX + "QTKitAudio URL loading error: .*Not Found.* \\(from http://127\\.0\\.0\\.1:\\d+/gone\\.mp3\\)$");
        run.logged(PREFIX + "QTKitAudio data loading error: This appears to be a text file .* \\(from <data reference \"unknown\", 5200 bytes>\\)$");
        run.logged(PREFIX + "Unable to get NIO buffer address$");
        run.logged(PREFIX + "QTKitAudio data loading error: No data to play.* \\(from <data reference \"audio\\.mp3\", 0 bytes>\\)$");
        assertEquals(0, run.count("\\n(?!\\d{4}-)[^\\n]*\\S"), "every log line carries the prefix:\n" + run.log());
    }

    @Test
    void aFileLoadWaitsForTheMainThreadExceptOnTheEventDispatchThread() {
        Run run = run(Map.of(), "threads");
        assertTrue(Long.parseLong(run.results().get("caller.ms")) >= 450, "the load did not wait: " + run.results());
        assertEquals("2", run.results().get("caller.state"), "the file is loaded when send returns");
        assertEquals("0", run.results().get("edt.state"), "loaded before the main thread was free");
        assertEquals("2", run.results().get("edt.laterState"));
        run.logged(PREFIX + "isEventDispatchThread=0$");
        run.logged(PREFIX + "isEventDispatchThread=1$");
        int edtLine = run.log().indexOf("isEventDispatchThread=1");
        int secondStart = run.log().lastIndexOf("loadMovieFromFile() - START");
        assertTrue(edtLine < secondStart, "the event-dispatch thread's send returned after the load");
        assertTrue(secondStart < run.log().lastIndexOf("loadMovieFromFile() - END"));
    }

    @Test
    void playRequestsWithoutAMovie() {
        Run run = run(Map.of(), "requests");
        assertEquals("2 100", run.results().get("playThenLoad"), "the load cleared the request");
        assertEquals("1 0", run.results().get("loadThenPlay"), "started by the loader, at volume 0");
        assertEquals("2", run.results().get("loadPlayPause"), "pause cancelled the request");
        assertEquals("0", run.results().get("volumeWithoutMovie"));
        assertEquals("1 80", run.results().get("volumeLoadPlay"), "started at the volume set before");
        assertEquals(4, run.count(PREFIX + "playreq = YES$"));
        run.logged(PREFIX + "currentVolume 0\\.800000$");
        assertEquals(1, run.count("currentVolume"), "only the file loader logs the volume");
    }

    @Test
    void loadsQueuedBeforeReleaseNeverRun() {
        Run run = run(Map.of(), "release");
        assertEquals("1", run.results().get("released"));
        run.logged(PREFIX + "Dealloc'ed audio player!$");
        assertEquals(0, run.count("loadMovieFromFile\\(\\) - START"), "a file load ran after release:\n" + run.log());
        assertEquals(0, run.count("before \\[movie play\\]|currentVolume"), "a movie started after release");
    }

    @Test
    void aPlayerReleasedInsideItsEndCallbackGoesOnceTheCallbackHasReturned() {
        Run run = run(Map.of(), "release-in-callback");
        assertEquals("true", run.results().get("ended"));
        assertEquals("0 0", run.results().get("inCallback"), "released: no handle, and a send answers 0");
        assertEquals("true", run.results().get("nextEnded"), "the next player plays to its end");
        // The released player, the next one and the scenario's own session.
        assertEquals(3, run.count(PREFIX + "Dealloc'ed audio player!$"), run.log());
        int returned = run.log().indexOf("the end callback returns");
        assertTrue(returned >= 0 && returned < run.log().indexOf("Dealloc'ed audio player!"),
                   "freed while its callback ran:\n" + run.log());
    }

    @Test
    void withoutASoundServerTheLoadFailsWithAClearText() {
        Run run = run(Map.of("PULSE_SERVER", "unix:" + dir.resolve("no-server")), "noserver");
        assertEquals("0", run.results().get("state"));
        run.logged(PREFIX + "QTKitAudio file loading error: No sound server is running: .* \\(from "
                   + Pattern.quote(media.toString()) + "\\)$");
    }
}
