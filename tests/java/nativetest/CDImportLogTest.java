package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The job's lines on standard error, read from a child JVM. */
class CDImportLogTest {
    @TempDir static Path dir;
    static Path track;

    @BeforeAll
    static void makeFixtures() {
        track = Media.tone(dir, "1 Track.aiff", 44100, 2, 0.5, "pcm_s16be");
    }

    static ChildJvm.Result scenario(String mode, int code, String dest, String... files) {
        String[] args = new String[3 + files.length];
        args[0] = mode;
        args[1] = String.valueOf(code);
        args[2] = dest;
        System.arraycopy(files, 0, args, 3, files.length);
        return ChildJvm.run(ImportScenario.class, 60, args);
    }

    static void assertLinesInOrder(String stderr, List<String> lines) {
        int from = 0;
        for (String line : lines) {
            int at = stderr.indexOf(line + "\n", from);
            assertTrue(at >= 0, "missing, or out of order: \"" + line + "\" in\n" + stderr);
            from = at + line.length();
        }
    }

    @ParameterizedTest(name = "code {0}")
    @CsvSource(delimiter = '|', value = {
        "12 | AIFF | BEI16 | -1     | .aiff",
        "53 | adts | 'aac ' | 192000 | .aac",
        "75 | mp4f | 'aac ' | 64000  | .mp4",
    })
    void startAndTrackLines(int code, String fileType, String dataFormat, int bitrate, String extension)
        throws Exception {
        Path out = Files.createDirectories(dir.resolve("out" + code));
        ChildJvm.Result result = scenario("plain", code, out + "/", track.toString());
        assertTrue(result.stdout().contains("result 0"), result.explain());
        String dest = out.resolve("1 Track" + extension).toString();
        assertLinesInOrder(result.stderr(), List.of(
            "dest filename: " + dest,
            "importing 1 files (err=0)",
            "file format: " + fileType,
            "data format: " + dataFormat,
            "bitrate    : " + bitrate,
            "import file no. 1... " + track + " => " + dest,
            "totalFrames=22050",
            "import finished with 0"));
        assertTrue(result.stderr().contains("AudioStreamBasicDescription: "), result.explain());
        assertTrue(!result.stderr().contains("Qavg"), "no encoder chatter in the job's log");
    }

    @Test
    void emptyJobLogsCountZero() {
        ChildJvm.Result result = scenario("plain", 76, dir.toString());
        assertLinesInOrder(result.stderr(), List.of("importing 0 files (err=0)", "file format: mp4f",
                                                    "data format: aac ", "bitrate    : 128000"));
        assertTrue(result.stdout().contains("calls [error 0 0]"), result.explain());
    }

    @Test
    void unsupportedFormatLine() {
        ChildJvm.Result result = scenario("plain", 13, dir.toString(), track.toString());
        assertLinesInOrder(result.stderr(), List.of("*** ERROR *** unsupported format, err=-1"));
        assertTrue(result.stdout().contains("calls []\nresult -4"), result.explain());
    }

    @Test
    void failingTrackLogsTheStepAndItsCode() {
        ChildJvm.Result result = scenario("plain", 76, dir.toString(), dir.resolve("gone.aiff").toString());
        assertLinesInOrder(result.stderr(), List.of("Error: locate audio file (-43)"));
        assertTrue(result.stdout().contains("result -43"), result.explain());
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "nullName     | *** ERROR *** file name no. 2 is null | "
            + "*** ERROR *** retrieving filenames failed, import failed, err=-3 | -5",
        "nullInfos    | *** ERROR *** no track info array | | 4",
        "nullListener | *** ERROR *** invalid parameters, listener=0, import failed | | -5",
    })
    void nullArgumentsGiveAClearLine(String mode, String line, String second, int expected) {
        ChildJvm.Result result = scenario(mode, 12, dir.toString(), track.toString());
        assertEquals(0, result.exitCode(), result.explain());
        assertLinesInOrder(result.stderr(), second == null ? List.of(line) : List.of(line, second));
        assertTrue(result.stdout().contains("result " + expected), result.explain());
    }

    @Test
    void aNullDestinationFolderLogsTheThreeValues() {
        ChildJvm.Result result = scenario("nullDest", 12, dir.toString(), track.toString());
        // The environment and the array are real pointers, printed as ints; the folder is 0.
        assertTrue(result.stderr().matches("(?s).*\\*\\*\\* ERROR \\*\\*\\* invalid parameters, "
            + "env=-?[1-9][0-9]*, filenames=-?[1-9][0-9]*, destFolder=0\n.*"), result.explain());
        assertLinesInOrder(result.stderr(), List.of("*** ERROR *** retrieving filenames failed, import failed, err=-1"));
        assertTrue(result.stdout().contains("calls []\nresult -5"), result.explain());
    }

    @Test
    void listenerWithoutTheMethodsIsReportedAndTheJobStillRuns() throws Exception {
        Path out = Files.createDirectories(dir.resolve("bare"));
        ChildJvm.Result result = scenario("bareListener", 12, out.toString(), track.toString());
        assertLinesInOrder(result.stderr(), List.of("*** ERROR *** listener has no method handleProgress(IIII)V",
                                                    "*** ERROR *** listener has no method wasCancelled()Z",
                                                    "*** ERROR *** listener has no method handleError(II)V"));
        assertTrue(result.stdout().contains("result 0"), result.explain());
        assertTrue(Files.isRegularFile(out.resolve("1 Track.aiff")));
    }
}
