package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * libCinelet's CD controller in child JVMs whose platform setting attaches CUE images
 * written here; the machine has no drive. Each child prints what audioCDFound received.
 */
class AudioCDControllerTest {
    static final String CLEF = "\uD834\uDD1E";  // outside the BMP: a surrogate pair
    static final Pattern FOUND = Pattern.compile("(-?\\d+):(\\S+)");

    @TempDir
    Path dir;

    static Path sheet(Path dir, String file, String head, String trackType) throws IOException {
        String text = head + "FILE \"" + file + ".bin\" BINARY\n  TRACK 01 " + trackType
            + "\n    INDEX 01 00:00:00\n";
        Files.write(dir.resolve(file + ".bin"), new byte[2352]);  // the data file it names
        return Files.write(dir.resolve(file + ".cue"), text.getBytes(StandardCharsets.UTF_8));
    }

    static Map<String, String> images(Path... sheets) {
        Map<String, String> env = new HashMap<>();
        List<String> paths = new ArrayList<>();
        for (Path sheet : sheets) paths.add(sheet.toString());
        env.put("MELOTRAX_AUDIO_CD_IMAGES", sheets.length == 0 ? null : String.join(":", paths));
        return env;
    }

    static List<String> run(Map<String, String> env, String scenario) {
        ChildJvm.Result result = ChildJvm.run(env, AudioCDScenario.class, 60, scenario);
        assertEquals(0, result.exitCode(), result.explain());
        return List.of(result.stdout().strip().split("\n"));
    }

    /** The reference numbers in a line of calls, checking each name against the expected. */
    static List<Integer> references(String line, String... names) {
        Matcher m = FOUND.matcher(line);
        List<Integer> numbers = new ArrayList<>();
        List<String> seen = new ArrayList<>();
        while (m.find()) {
            numbers.add(Integer.parseInt(m.group(1)));
            seen.add(m.group(2));
        }
        List<String> expected = new ArrayList<>();
        for (String name : names) expected.add(AudioCDScenario.escape(name));
        assertEquals(expected, seen, line);
        return numbers;
    }

    @Test
    void twoAudioCDsAreReportedInOrderEveryPollUntilEjected() throws IOException {
        String firstName = "Sonate f\u00FCr " + CLEF + " Nr. 1";
        Path first = sheet(dir, "first", "TITLE \"" + firstName + "\"\n", "AUDIO");
        Path data = sheet(dir, "data", "TITLE \"Backups\"\n", "MODE1/2352");
        Path second = sheet(dir, "second", "", "AUDIO");
        Map<String, String> env = images(first, data, second);
        ChildJvm.Result result = ChildJvm.run(env, AudioCDScenario.class, 60, "cycle");
        List<String> lines = List.of(result.stdout().strip().split("\n"));

        assertTrue(lines.get(0).startsWith("poll -35 "), lines.get(0));
        List<Integer> numbers = references(lines.get(0), firstName, "Audio CD");
        assertTrue(numbers.get(0) < 0 && numbers.get(1) < 0, "negative, widened with the sign: " + numbers);
        assertTrue(!numbers.get(0).equals(numbers.get(1)), "one number each: " + numbers);
        assertEquals(lines.get(0), lines.get(1), "the second poll reports the same again");
        assertEquals("eject false", lines.get(2).strip(), "both ejected; Java is not called");
        assertEquals("poll -35", lines.get(3).strip(), "nothing left to report");
        assertEquals("refs 0", lines.get(4), "the controller's global reference is gone");
        assertEquals(1, result.stderr().split("Dealloc'ed CD controller!\n", -1).length - 1, result.explain());
    }

    @Test
    void theLastEjectAttemptDecides() throws IOException {
        Path audio = sheet(dir, "audio", "TITLE Free\n", "AUDIO");
        Path locked = sheet(dir, "locked", "REM LOCKED\nTITLE Held\n", "AUDIO");
        Path later = sheet(dir, "later", "TITLE Later\n", "AUDIO");
        record Case(Path[] sheets, String eject, String left) {}
        List<Case> cases = List.of(
            new Case(new Path[] {audio, locked}, "eject true", "Held"),
            new Case(new Path[] {locked, later}, "eject false", "Held"),
            new Case(new Path[] {locked}, "eject true", "Held"));
        for (Case c : cases) {
            List<String> lines = run(images(c.sheets()), "eject");
            assertEquals(c.eject(), lines.get(0), String.join("\n", lines));
            references(lines.get(1), c.left());
        }
    }

    @Test
    void noImageNoDriveNothingIsReported() {
        List<String> lines = run(images(), "cycle");
        assertEquals(List.of("poll -35", "poll -35", "eject false", "poll -35", "refs 0"),
                     lines.stream().map(String::strip).toList());
    }

    @Test
    void aCallerWithoutAudioCDFoundGetsNoSuchMethodErrorAndTheNextControllerLooksAgain()
        throws IOException {
        Path audio = sheet(dir, "audio", "TITLE Present\n", "AUDIO");
        List<String> lines = run(images(audio), "lacking");
        assertEquals("raised java.lang.NoSuchMethodError", lines.get(0));
        assertEquals("handle true", lines.get(1));
        assertEquals("poll -35 calls 0", lines.get(2), "the scan runs and calls nothing");
        references(lines.get(3), "Present");
        assertTrue(lines.get(3).startsWith("poll -35 "), lines.get(3));
    }

    @Test
    void anExceptionFromTheHostEndsThePollAndReachesItsCaller() throws IOException {
        Path one = sheet(dir, "one", "TITLE One\n", "AUDIO");
        Path two = sheet(dir, "two", "TITLE Two\n", "AUDIO");
        List<String> lines = run(images(one, two), "throwing");
        assertEquals("threw " + AudioCDScenario.escape("host refused One") + " after 1", lines.get(0));
        assertEquals("eject false calls 1", lines.get(1), "eject calls no Java");
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        // The host class frees the counterpart once its poll is over; later calls are refused.
        "closing, then the CD controller is closed",
        // The bare exports: the poll keeps the controller to its end; the handle is dead after.
        "releasing, again -35 2",
    })
    void aControllerReleasedFromInsideAudioCDFoundEndsItsPollAndIsGoneAfter(String scenario, String then)
        throws IOException {
        Path one = sheet(dir, "one", "TITLE One\n", "AUDIO");
        Path two = sheet(dir, "two", "TITLE Two\n", "AUDIO");
        ChildJvm.Result result = ChildJvm.run(images(one, two), AudioCDScenario.class, 60, scenario);
        List<String> lines = List.of(result.stdout().strip().split("\n"));
        assertEquals(List.of("poll -35 [One, Two]", then, "refs 0"), lines, result.stderr());
        assertEquals(1, result.stderr().split("Dealloc'ed CD controller!\n", -1).length - 1, result.stderr());
    }
}
