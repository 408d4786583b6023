package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;

/** The video view's log lines, from a scenario in a child JVM. */
class CineletLogTest {
    static final String PREFIX = "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} java\\[\\d+:\\d+\\] ";

    @Test
    void unknownNumbersFailedLoadsAndTheEndOfTheViewAreLogged() {
        ChildJvm.Result result = ChildJvm.run(CineletScenario.class, 90);
        String out = result.stdout(), log = result.stderr();
        assertEquals(0, result.exitCode(), out + log);
        assertTrue(out.contains("done=1"), out + log);
        assertTrue(out.contains("answer.3=0\n"), out);
        assertTrue(out.contains("answer.12=0\n"), out);
        assertTrue(out.contains("data.duration=3\n"), out);
        assertTrue(out.contains("data.shows=true\n"), out);

        String[] lines = {
            "Unknown AWT message: 16$",
            "Unknown AWT message: -1$",
            "Unknown Cinelet message: 3$",
            "Unknown Cinelet message: 12$",
            "set position\\.\\.\\.$",
            "QuickTime loading error: .*No such file.*$",
            "QuickTime loading error: No valid URL was given$",
            "QuickTime loading error: No data to play.*$",
            "Unable to get NIO buffer address$",
            "Dealloc'ed video player!$",
        };
        for (String line : lines) {
            assertTrue(Pattern.compile(PREFIX + line, Pattern.MULTILINE).matcher(log).find(),
                       "no log line " + line + " in:\n" + log);
        }
        assertEquals(3, count(log, PREFIX + "QuickTime loading error: "), log);  // file, URL, data
        assertEquals(1, count(log, PREFIX + "Dealloc'ed video player!$"), log);
        assertEquals(0, count(log, "Nothing to play"), log);
    }

    private static int count(String text, String regex) {
        Matcher m = Pattern.compile(regex, Pattern.MULTILINE).matcher(text);
        int n = 0;
        while (m.find()) n++;
        return n;
    }
}
