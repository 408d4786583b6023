package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import java.util.regex.Pattern;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The sound server killed under the audio player and the video view (a server of this
 * test's own; MovieServerLossScenario in a child JVM, whose log this reads): an error
 * line, one end message, stopped where the sound stopped; once the server is back the
 * same movie plays on from there and a new load plays.
 */
class MovieServerLossTest {
    @TempDir Path dir;

    @BeforeEach
    void start() throws Exception {
        PlayerServerLossTest.server("start");
    }

    @AfterEach
    void stop() throws Exception {
        PlayerServerLossTest.server("stop");
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"audio, 'QTKitAudio playback error: .+ \\(from .+six\\.wav\\)'",
                "view,  'QuickTime playback error: .+'"})
    void aLostServerIsReportedAndPlaybackComesBack(String player, String line) {
        Path tone = Sound.sine(dir, "six.wav", 500, 6);
        ChildJvm.Result result = ChildJvm.run(MovieServerLossScenario.class, 120, player, tone.toString());
        assertEquals(0, result.exitCode(), result.stdout() + result.stderr());
        Map<String, String> r = new HashMap<>();
        for (String l : result.stdout().split("\n")) {
            int eq = l.indexOf('=');
            if (eq > 0) r.put(l.substring(0, eq), l.substring(eq + 1));
        }
        String all = r + "\n" + result.stderr();
        assertEquals("true", r.get("playing"), all);
        assertTrue(Pattern.compile(line).matcher(result.stderr()).find(), "no error line:\n" + result.stderr());
        assertEquals("true", r.get("ended"), "no end message:\n" + all);
        assertEquals("1", r.get("ends"), all);
        assertEquals("2", r.get("state"), "stopped, " + all);
        int position = Integer.parseInt(r.get("position"));
        assertTrue(position >= 1 && position <= 2, "where the sound stopped: " + all);
        assertEquals("6", r.get("duration"), all);
        assertEquals("true", r.get("replayed"), "no play once the server was back:\n" + all);
        assertEquals(r.get("position"), r.get("replayedFrom"), "played on from where it stopped");
        assertEquals("true", r.get("heard"), "nothing heard once the server was back:\n" + all);
        assertEquals("true", r.get("reloaded"), all);
    }
}
