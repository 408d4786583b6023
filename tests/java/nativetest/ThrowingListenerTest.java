package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A host listener that throws from every callback of libSonelle's player, libCinelet's audio
 * player, video view and CD controller, libDiscwright's burn and libRipwell's import (the
 * browser's: BrowserBoundaryTest, on an X server of its own), in child JVMs with -Xcheck:jni:
 * no JNI misuse, each exception described exactly once (or, for the CD poll, handed to its
 * Java caller and described nowhere), and every call after it answered right.
 */
class ThrowingListenerTest {
    @TempDir
    Path dir;

    /** The child's stdout lines, after checking each exception's descriptions. */
    static List<String> run(Map<String, String> env, int descriptionsEach, String... args) {
        return List.of(result(env, 120, descriptionsEach, args).stdout().strip().split("\n"));
    }

    /** The child's result (within `seconds`), after checking each exception's descriptions. */
    static ChildJvm.Result result(Map<String, String> env, long seconds, int descriptionsEach, String... args) {
        ChildJvm.Result r = ChildJvm.run(env, ThrowingListenerScenario.class, seconds, args);
        assertEquals(0, r.exitCode(), r.stdout() + r.stderr());
        List<String> lines = List.of(r.stdout().strip().split("\n"));
        String last = lines.get(lines.size() - 1);
        assertTrue(last.startsWith("threw "), r.stdout());
        int thrown = Integer.parseInt(last.substring("threw ".length()));
        assertTrue(thrown > 0, "the listener never threw: " + r.stdout() + r.stderr());
        for (int n = 1; n <= thrown; n++) {
            String message = " broke #" + n + "\n";
            assertEquals(descriptionsEach, r.stderr().split(message, -1).length - 1,
                         "descriptions of exception #" + n + ":\n" + r.stderr());
        }
        return r;
    }

    @Test
    void theEndOfMediaThrowingLeavesTheNextEndAndEveryExportRight() {
        Path sine = Sound.sine(dir, "short.wav", 600, 0.4);
        List<String> lines = run(Map.of(), 1, "end-of-media", sine.toString());
        assertEquals("ends 2 [0:, 0:]", lines.get(0), "both ends, status 0 and no text");
        assertEquals("volume 50 duration 400", lines.get(1));
        assertEquals("threw 2", lines.get(2));
    }

    @Test
    void theEndOfAudioThrowingLeavesTheNextEndAndTheVolumeRight() {
        Path sine = Sound.sine(dir, "short.wav", 600, 0.4);
        List<String> lines = run(Map.of(), 1, "end-of-audio", sine.toString());
        assertEquals("ends 2 [0:null:Main thread, 0:null:Main thread]", lines.get(0));
        assertEquals("volume 50", lines.get(1));
        assertEquals("threw 2", lines.get(2));
    }

    @Test
    void theEndOfMovieThrowingOnTheMainThreadLeavesItsNextMessageRight() {
        Path movie = Sound.make(dir, "short.mp4", "-f", "lavfi", "-i", "color=c=red:s=160x120:r=10:d=0.5",
                                "-f", "lavfi", "-i", "sine=frequency=600:duration=0.5", "-c:v", "libx264",
                                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest");
        List<String> lines = run(Map.of(), 1, "end-of-movie", movie.toString());
        assertEquals("ends 2 [0:null:Main thread, 0:null:Main thread]", lines.get(0));
        assertEquals("volume 50", lines.get(1), "the volume message after the throw read right");
        assertEquals("threw 2", lines.get(2));
    }

    @Test
    void aCdFoundThatThrowsReachesThePollsCallerAndTheNextPollReportsEveryCd() throws Exception {
        Path one = AudioCDControllerTest.sheet(dir, "one", "TITLE One\n", "AUDIO");
        Path two = AudioCDControllerTest.sheet(dir, "two", "TITLE Two\n", "AUDIO");
        List<String> lines = run(AudioCDControllerTest.images(one, two), 0, "cd-found");
        assertEquals("poll threw cd found broke #1", lines.get(0));
        assertEquals("poll -35 [One, Two]", lines.get(1));
        assertEquals("threw 1", lines.get(2));
    }

    @Test
    void burnProgressThatThrowsLeavesTheBurnItsOutcomeAndTheDeviceRight() throws Exception {
        Path image = dir.resolve("disc.cue");
        List<String> lines = run(Map.of("MELOTRAX_IMAGE_RECORDER", image.toString()), 1, "burn-progress");
        assertEquals("result 0 outcomes [0 0 null]", lines.get(0));
        assertTrue(lines.get(1).startsWith("device ") && !lines.get(1).equals("device null"), lines.get(1));
        assertTrue(Files.size(dir.resolve("disc.bin")) > 0, "the image was written");
    }

    @Test
    void importProgressThatThrowsLeavesTheImportItsOutcomeAndItsFiles() throws Exception {
        Path first = Media.tone(dir, "01 one.aiff", 44100, 2, 1.0, "pcm_s16be");
        Path second = Media.tone(dir, "02 two.aiff", 44100, 2, 1.0, "pcm_s16be");
        Path out = Files.createDirectory(dir.resolve("out"));
        List<String> lines = run(Map.of(), 1, "import-progress", first.toString(), second.toString(), out.toString());
        assertEquals("result 0 outcome [0 0]", lines.get(0));
        try (var files = Files.list(out)) {
            assertEquals(2, files.count());
        }
    }
}
