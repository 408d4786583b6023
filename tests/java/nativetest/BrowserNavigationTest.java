package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** The page in the Canvas, typing, and the host's say over every navigation. */
class BrowserNavigationTest {
    static ChildJvm.Result scenario(String name) {
        ChildJvm.Result result = ChildJvm.run(BrowserScenario.class, 180, name);
        assertEquals(0, result.exitCode(), "scenario " + name + " failed:\n" + result.explain());
        assertTrue(result.stdout().contains("SCENARIO DONE"), result.explain());
        return result;
    }

    static long lines(String log, String text) {
        return log.lines().filter(l -> l.endsWith("] " + text)).count();
    }

    @Test
    void pageColoursAndTyping() {
        ChildJvm.Result r = scenario("page");
        assertEquals(1, lines(r.stderr(), "com_vmq_melotrax_pc_browser_osx_Pagelet_MSG_REQUEST_FOCUS"));
        assertTrue(r.stderr().contains("mouseUp, theEvent=NSEvent: type=mouseUp"), "the click was relayed");
    }

    @Test
    void everyNavigationIsAskedAndARefusalStays() {
        ChildJvm.Result r = scenario("navigations");
        // one "ignore" per refused kind
        assertEquals(BrowserPageScenarios.KINDS.size(), lines(r.stderr(), "ignore"), r.explain());
    }

    @Test
    void navigateWithPostText() {
        ChildJvm.Result r = scenario("post");
        assertEquals(1, lines(r.stderr(), "ignore"), r.explain());
    }
}
