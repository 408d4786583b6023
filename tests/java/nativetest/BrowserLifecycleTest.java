package nativetest;

import static nativetest.BrowserNavigationTest.lines;
import static nativetest.BrowserNavigationTest.scenario;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

/** Views made and released, the method lookup, and the end of the process. */
class BrowserLifecycleTest {
    @Test
    void viewsMadeAndReleased() {
        ChildJvm.Result r = scenario("lifecycle");
        assertEquals(3, r.stderr().lines().filter(l -> l.contains("] WebKit instance: <Pagelet: 0x")).count(), r.explain());
        // Every call logs, one released twice.
        assertEquals(4, lines(r.stderr(), "Releasing WebKit"), r.explain());
        assertEquals(3, lines(r.stderr(), "Dealloc'ed browser instance!"), r.explain());
    }

    @Test
    void fiftyCyclesEndClean() {
        ChildJvm.Result r = scenario("cycles");
        assertEquals(50, lines(r.stderr(), "Releasing WebKit"), r.explain());
        assertEquals(50, lines(r.stderr(), "Dealloc'ed browser instance!"), r.explain());
    }

    @Test
    void theProcessEndsWithViewsOpen() {
        ChildJvm.Result r = scenario("exit");
        String helpers = r.stdout().lines().filter(l -> l.startsWith("HELPERS")).findFirst().orElseThrow();
        List<Long> pids = Arrays.stream(helpers.split(" ")).skip(1).map(Long::parseLong).toList();
        assertFalse(pids.isEmpty());
        long end = System.currentTimeMillis() + 10_000;
        while (pids.stream().anyMatch(p -> ProcessHandle.of(p).map(ProcessHandle::isAlive).orElse(false))
               && System.currentTimeMillis() < end) {
            Browsing.sleep(100);
        }
        for (long pid : pids) {
            assertFalse(ProcessHandle.of(pid).map(ProcessHandle::isAlive).orElse(false), "helper " + pid + " outlived the JVM");
        }
        assertEquals(0, lines(r.stderr(), "Dealloc'ed browser instance!"), "nothing was released");
    }

    /** A browser class without canNavigateToUrl: nothing after it is looked up. */
    public static class LacksFirst {
        public void receiveNavigationMessage(int id, String text) {}
    }

    /** A browser class with all but createNewWindow. */
    public static class LacksLast {
        public boolean canNavigateToUrl(String url, byte[] body) {
            return true;
        }

        public void receiveNavigationMessage(int id, String text) {}

        public String getBridgeMessageParamAsString(Object message, int index) {
            return null;
        }
    }

    @Test
    void aMissingMethodLeavesNoSuchMethodErrorPending() {
        // -Xcheck:jni would report a lookup made while the first one's exception is pending.
        NoSuchMethodError first = assertThrows(NoSuchMethodError.class, () -> PageletProbe.initJavaMethodsOn(LacksFirst.class));
        assertTrue(first.getMessage().contains("canNavigateToUrl"), first.getMessage());
        NoSuchMethodError last = assertThrows(NoSuchMethodError.class, () -> PageletProbe.initJavaMethodsOn(LacksLast.class));
        assertTrue(last.getMessage().contains("createNewWindow"), last.getMessage());
    }
}
