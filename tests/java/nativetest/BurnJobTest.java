package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Whole burns through MacBurnJob into the image recorder, each in a child JVM. */
class BurnJobTest {
    static final int BLOCK = BurnScenario.BLOCK;

    @TempDir
    Path dir;

    ChildJvm.Result burn(String scenario, Path cue) {
        Map<String, String> env = new HashMap<>();
        env.put("MELOTRAX_IMAGE_RECORDER", cue.toString());
        return ChildJvm.run(env, BurnScenario.class, 90, scenario, dir.toString());
    }

    static List<String> lines(ChildJvm.Result result, String prefix) {
        return result.stdout().lines().filter(l -> l.startsWith(prefix)).collect(Collectors.toList());
    }

    static String line(ChildJvm.Result result, String prefix) {
        List<String> found = lines(result, prefix);
        assertEquals(1, found.size(), prefix + " once in:\n" + result.explain());
        return found.get(0);
    }

    static void assertNoGlobalRefsLeft(ChildJvm.Result result, int madeDuringJob) {
        int[] refs = Arrays.stream(line(result, "globalrefs ").split(" ")).skip(1)
            .mapToInt(Integer::parseInt).toArray();
        assertTrue(refs[0] > 0, "the counter sees the JVM's own global references");
        if (madeDuringJob >= 0) assertEquals(refs[0] + madeDuringJob, refs[1], "during the job");
        assertEquals(refs[0], refs[2], "after the job");
    }

    static String run(String... command) throws IOException, InterruptedException {
        Process process = Processes.start(new ProcessBuilder(command).redirectErrorStream(true));
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(process.waitFor(60, TimeUnit.SECONDS));
        assertEquals(0, process.exitValue(), String.join(" ", command) + ":\n" + out);
        return out;
    }

    @Test
    void threeTracksLandInTheImageAsDelivered() throws Exception {
        Path cue = dir.resolve("disc.cue");
        ChildJvm.Result result = burn("threeTracks", cue);
        assertEquals("outcome 0 0 null", line(result, "outcome "));
        assertEquals("result 0", line(result, "result "));
        // Controller, three data sources and three read buffers while the producers live.
        assertNoGlobalRefsLeft(result, 7);

        byte[] expected = Files.readAllBytes(dir.resolve("expected.bin"));
        Path bin = dir.resolve("disc.bin");
        assertArrayEquals(expected, Files.readAllBytes(bin), "BIN: first track cut to 10 blocks, "
            + "second zero-padded after 50,000 bytes, third whole");
        assertEquals("FILE \"disc.bin\" BINARY\n"
                + "  TRACK 01 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
                + "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n"
                + "  TRACK 03 AUDIO\n    INDEX 01 00:00:40\n",
            Files.readString(cue));

        // Readers that are not ours: ffprobe on the raw sectors, bchunk on the sheet.
        String probe = run("ffprobe", "-v", "error", "-f", "s16le", "-ar", "44100", "-ac", "2",
            "-show_entries", "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", bin.toString());
        assertEquals("pcm_s16le,44100,2", probe.strip());
        run("bchunk", "-w", bin.toString(), cue.toString(), dir.resolve("track").toString());
        int[][] tracks = {{0, 10}, {10, 30}, {40, 25}};
        for (int i = 0; i < tracks.length; i++) {
            byte[] wav = Files.readAllBytes(dir.resolve(String.format("track%02d.wav", i + 1)));
            byte[] samples = Arrays.copyOfRange(wav, 44, wav.length);
            assertArrayEquals(Arrays.copyOfRange(expected, tracks[i][0] * BLOCK,
                (tracks[i][0] + tracks[i][1]) * BLOCK), samples, "track " + (i + 1));
        }
        assertTrue(result.stderr().contains("TrackDataProducer::dealloc - CALLED"));
        assertEquals("attachedThreads 0", line(result, "attachedThreads "),
            "the recorder's thread called Java and was detached when it ended");
    }

    @Test
    void testWriteWritesNothing() {
        Path cue = dir.resolve("dry.cue");
        ChildJvm.Result result = burn("testWrite", cue);
        assertEquals("outcome 0 0 null", line(result, "outcome "));
        assertFalse(Files.exists(cue));
        assertFalse(Files.exists(dir.resolve("dry.bin")));
        assertTrue(result.stderr().contains("DRBurnTestingKey = 1;"), result.explain());
    }

    @Test
    void progressFollowsTheDeliveredBytesAndTheSessionClose() {
        ChildJvm.Result result = burn("progress", dir.resolve("p.cue"));
        List<String> progress = lines(result, "progress ");
        assertTrue(progress.contains("progress 1 0 50 16"), String.join("\n", progress));
        assertTrue(progress.contains("progress 1 1 10 40"), String.join("\n", progress));
        assertTrue(progress.contains("progress 1 1 100 100"));
        assertTrue(progress.contains("progress 2 0 0 0"), "a notice while the session closes");
        assertEquals("outcome 0 0 null", line(result, "outcome "));
        assertTrue(result.stderr().contains("state=DRStatusStateSessionClose"));
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "cancelThenDone   | outcome 2 0 null",
        "cancelThenFailed | outcome 5 0 The producer of track 1 gave 0 of 23520 bytes.",
    })
    void aCancelStopsTheNoticesAndTheEngineDecidesTheOutcome(String scenario, String outcome) {
        Path cue = dir.resolve("c.cue");
        ChildJvm.Result result = burn(scenario, cue);
        assertEquals(outcome, line(result, "outcome "));
        assertEquals("result 0", line(result, "result "));
        assertEquals("noticesAfterCancel 0", line(result, "noticesAfterCancel "));
        assertTrue(result.stderr().contains("aborting... cancelled by user"));
        assertFalse(Files.exists(cue), "an aborted or failed burn leaves no image");
        assertNoGlobalRefsLeft(result, -1);
        if (scenario.equals("cancelThenFailed")) {
            assertTrue(result.stderr().contains("JavaDataSource read error: bufferLength=23520, address=0"));
            assertTrue(result.stderr().contains("java.lang.IllegalStateException: source broke"));
        }
    }

    @Test
    void aFailingRecorderReportsItsText() {
        ChildJvm.Result result = burn("threeTracks", Path.of("/nonexistent-folder/disc.cue"));
        assertEquals("outcome 5 0 Could not create the disc image \"/nonexistent-folder/disc.bin.part\": "
            + "No such file or directory", line(result, "outcome "));
        assertEquals("result 0", line(result, "result "));
        assertTrue(result.stderr().contains("errStr=Could not create the disc image"));
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "emptyList | outcome 5 0 The layout holds no tracks.",
        "noDevice  | outcome 5 0 There is no device to burn with.",
    })
    void theBurnStartsAndTheRecorderRefuses(String scenario, String outcome) {
        ChildJvm.Result result = burn(scenario, dir.resolve("e.cue"));
        assertEquals(outcome, line(result, "outcome "));
        assertEquals("result 0", line(result, "result "));
        assertTrue(result.stderr().contains("starting burn..."));
    }

    @Test
    void aMissingDataSourceFailsTheLayoutBeforeAnyBurn() {
        Path cue = dir.resolve("n.cue");
        ChildJvm.Result result = burn("nullSource", cue);
        assertEquals(List.of("opened 0", "opened 1"), lines(result, "opened "));
        assertTrue(result.stderr().contains("*** ERROR *** BurnController::trackArray 1, index=1"));
        assertTrue(result.stderr().contains("*** ERROR *** burnCtrl trackArray failed"));
        assertFalse(result.stderr().contains("starting burn..."));
        assertEquals("outcome 4 0 null", line(result, "outcome "));
        assertEquals("result -1", line(result, "result "));
        // Only the controller: track 0's producer went with the failed layout.
        assertNoGlobalRefsLeft(result, 1);
    }

    /** An exception from the controller while the layout is built fails it like a missing source. */
    @ParameterizedTest
    @CsvSource({"throwingCount, count broke", "throwingLength, length broke"})
    void aThrowingControllerFailsTheLayout(String scenario, String message) throws Exception {
        Path cue = dir.resolve("t.cue");
        ChildJvm.Result result = burn(scenario, cue);
        assertTrue(result.stderr().contains("java.lang.IllegalStateException: " + message), result.explain());
        assertTrue(result.stderr().contains("*** ERROR *** burnCtrl trackArray failed"), result.explain());
        assertFalse(result.stderr().contains("starting burn..."));
        assertEquals("outcome 4 0 null", line(result, "outcome "));
        assertEquals("result -1", line(result, "result "));
        assertFalse(Files.exists(cue), "nothing burned");
        assertFalse(Files.exists(dir.resolve("t.bin")));
        assertNoGlobalRefsLeft(result, 1);
    }

    @ParameterizedTest
    @CsvSource({"noOpenDataSource, mIdOpenDataSource", "noGetBurnlistItem, mIdGetBurnlistItem"})
    void aControllerLackingAMethodFailsTheLayoutAndTheJvmLivesOn(String scenario, String methodId) {
        ChildJvm.Result result = burn(scenario, dir.resolve("m.cue"));
        assertTrue(result.stderr().matches("(?s).*Discwright/src/BurnController\\.cpp:\\d+: .*"
            + "Assertion `" + methodId + "' failed\\..*"), result.explain());
        assertEquals("outcome 4 0 null", line(result, "outcome "));
        assertEquals("result -1", line(result, "result "));
        assertEquals("alive", line(result, "alive"));
        assertEquals(0, result.exitCode());
    }
}
