package nativetest;

import static nativetest.BrowserNavigationTest.lines;
import static nativetest.BrowserNavigationTest.scenario;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** Load messages, progress, history, bridge numbers, new windows, dialogs, the context menu. */
class BrowserLoadTest {
    @Test
    void loadsFailuresProgressAndHistory() {
        ChildJvm.Result r = scenario("loads");
        String log = r.stderr();
        assertEquals(1, lines(log, "goBack success=0"), log);
        assertEquals(1, lines(log, "goBack success=1"), log);
        assertEquals(1, lines(log, "goForward success=1"), log);
        assertEquals(1, lines(log, "Unknown AWT message: 9"), log);
        assertEquals(1, lines(log, "Unknown AWT message: -1"), log);
        assertTrue(log.contains("error=Error Domain=g-io-error-quark"), "the unreachable load's error is logged");
        assertTrue(log.contains("NSErrorFailingURLStringKey = \"http://127.0.0.1:"), "with its URL");
        // one "is mainFrame" per main-frame load: framed, missing, back, forward, reload, after the stop
        assertEquals(6, lines(log, "is mainFrame"), log);
    }

    @Test
    void newWindowsAtMostOncePerSecond() {
        ChildJvm.Result r = scenario("windows");
        assertEquals(1, lines(r.stderr(), "Unable to create browser instance"), r.explain());
    }

    @Test
    void alertsConfirmsAndTheContextMenu() {
        ChildJvm.Result r = scenario("dialogs");
        assertEquals(1, lines(r.stderr(), "JavaScript popup message=50% off %d %@"), r.explain());
    }
}
