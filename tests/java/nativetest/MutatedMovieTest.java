package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A few hundred mutated movies (MutatedMovieScenario, in a child JVM that a crash would
 * end) through both players and both load routes: none crashes or hangs, every load that
 * fails says why in a line of its own, the main thread keeps answering another view, and
 * a good movie loads afterwards.
 */
class MutatedMovieTest {
    static final int CASES = Integer.getInteger("nativetest.cases", 120);
    static final Pattern ERROR_LINE = Pattern.compile(
        "QTKitAudio (file|data) loading error: .+|QTKitAudio playback error: .+|QuickTime (loading|playback) error: .+");
    @TempDir Path dir;

    @Test
    void mutatedMoviesNeverCrashOrHangAndEachFailureSaysWhy() {
        List<String> seeds = new ArrayList<>(List.of(TestVideos.path("colours.mp4"), TestVideos.path("colours.webm")));
        seeds.add(seed("seed.avi", "-c:v", "mpeg4", "-c:a", "libmp3lame"));
        seeds.add(seed("seed.mkv", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libvorbis"));
        List<String> args = new ArrayList<>(List.of(dir.toString(), Integer.toString(CASES)));
        args.addAll(seeds);
        ChildJvm.Result result = ChildJvm.run(Map.of(), MutatedMovieScenario.class, 3600, args.toArray(String[]::new));
        String out = result.stdout();
        assertEquals(0, result.exitCode(), "crashed or hung:\n" + tail(out) + "\n" + tail(result.stderr()));
        assertTrue(out.contains("good audio=loaded view=loaded"), "no good load afterwards:\n" + tail(out));

        Map<String, String> sections = sections(result.stderr());
        int failed = 0, loaded = 0;
        StringBuilder silent = new StringBuilder();
        Matcher m = Pattern.compile("case (\\d+) audio=(\\w+) view=(\\w+)").matcher(out);
        int seen = 0;
        while (m.find()) {
            seen++;
            for (String[] player : new String[][] {{"audio", m.group(2)}, {"view", m.group(3)}}) {
                String key = m.group(1) + " " + player[0];
                if (player[1].equals("failed")) {
                    failed++;
                    if (!ERROR_LINE.matcher(sections.getOrDefault(key, "")).find()) silent.append(' ').append(key);
                } else {
                    loaded++;
                }
            }
        }
        assertEquals(CASES, seen, "cases reported");
        assertTrue(silent.length() == 0, "failed without an error line:" + silent);
        assertTrue(failed > CASES / 4 && loaded > CASES / 4, failed + " failed, " + loaded + " loaded: the corpus misses one side");
    }

    /** A one-second movie of the kind the options make: moving picture, a tone. */
    Path seedPath(String name) {
        return dir.resolve(name);
    }

    String seed(String name, String... codec) {
        List<String> command = new ArrayList<>(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-y",
            "-f", "lavfi", "-i", "testsrc=s=160x120:r=15:d=1", "-f", "lavfi", "-i", "sine=f=330:d=1"));
        command.addAll(List.of(codec));
        command.addAll(List.of("-shortest", seedPath(name).toString()));
        Media.run(command);
        return seedPath(name).toString();
    }

    /** The child's standard error by case marker ("12 audio", "12 view"). */
    static Map<String, String> sections(String stderr) {
        Map<String, String> sections = new java.util.HashMap<>();
        Matcher marker = Pattern.compile("^== case (\\d+) (audio|view) \\w+$", Pattern.MULTILINE).matcher(stderr);
        String key = null;
        int from = 0;
        while (marker.find()) {
            if (key != null) sections.put(key, stderr.substring(from, marker.start()));
            key = marker.group(1) + " " + marker.group(2);
            from = marker.end();
        }
        if (key != null) sections.put(key, stderr.substring(from));
        return sections;
    }

    static String tail(String text) {
        return text.length() > 4000 ? text.substring(text.length() - 4000) : text;
    }
}
