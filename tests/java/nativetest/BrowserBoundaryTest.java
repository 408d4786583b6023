package nativetest;

import static nativetest.BrowserNavigationTest.lines;
import static nativetest.BrowserNavigationTest.scenario;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/**
 * Where the browser meets its host: a host that throws from every callback, messages sent
 * from inside its callbacks, views released inside each of their callbacks, and sends and
 * queries racing release.
 */
class BrowserBoundaryTest {
    @Test
    void aHostThatThrowsFromEveryCallbackLeavesTheNextMessageRight() {
        ChildJvm.Result r = ThrowingListenerTest.result(Map.of(), 180, 1, "browser");
        assertEquals(List.of("navigation messages threw, next loaded /page?after-messages",
                             "can navigate threw, the page fetched 0 times, next loaded /page?after-can-navigate",
                             "new window threw, message 3 [], the window's page fetched 0 times, "
                                 + "next loaded /page?after-new-window",
                             "bridge parameters threw 2, asked [/page?after-parameters], next loaded /page?after-parameters"),
                     r.stdout().lines().filter(l -> l.contains(", next loaded ")).toList(), r.explain());
        // Each was described where it was thrown, none left for the main thread's net.
        assertFalse(r.stderr().contains("a Java exception escaped"), r.explain());
        assertEquals(1, lines(r.stderr(), "ignore"), "the throwing answer refused its page: " + r.explain());
    }

    @Test
    void aMessageSentFromInsideEachHostCallbackArrivesAfterThoseSentBeforeIt() {
        ChildJvm.Result r = scenario("callback-order");
        assertTrue(r.stdout().contains("sent from [Main thread, Main thread, Main thread]"), r.explain());
        List<String> arrived = r.stderr().lines().filter(l -> l.contains("] Unknown AWT message: "))
            .map(l -> l.substring(l.lastIndexOf(' ') + 1)).toList();
        // From a navigation message, canNavigateToUrl and createNewWindow: another thread's two
        // messages, sent while the callback ran, come first.
        assertEquals(List.of("101", "102", "103", "111", "112", "113", "121", "122", "123"), arrived, r.explain());
    }

    @Test
    void aViewReleasedInsideEachOfItsCallbacksGoesWhenTheCallbackHasReturned() {
        ChildJvm.Result r = scenario("release-in-callbacks");
        for (String row : BrowserBoundaryScenarios.RELEASE_ROWS) {
            assertTrue(r.stdout().contains("RELEASED " + row + " on Main thread\n"), row + ": " + r.explain());
        }
        assertTrue(r.stdout().contains("next view loaded /page?next\n"), r.explain());
        assertTrue(r.stdout().contains("released while asked, fetched 0\n"), r.explain());
        long made = r.stderr().lines().filter(l -> l.contains("] WebKit instance: <Pagelet: 0x")).count();
        assertEquals(made, lines(r.stderr(), "Dealloc'ed browser instance!"), "every view went: " + r.explain());
        // The host's new view released before createNewWindow answered with it, and a number
        // naming no view: neither opens a window.
        assertEquals(2, lines(r.stderr(), "Unable to create browser instance"), r.explain());
        assertTrue(r.stdout().contains("a handle of no view: message 3 [], next loaded /page?after-no-view\n"),
                   r.explain());
    }

    @Test
    void swingWithGtksLookAndFeelPaintsWhileAPagesAlertIsUp() {
        ChildJvm.Result r = scenario("paint-during-alert");
        assertTrue(r.stdout().contains("painted while the alert was up: true\n"), r.explain());
    }

    @Test
    void sendsAndQueriesRacingRelease() throws Exception {
        Browsing host = new Browsing();
        try (WebServer server = new WebServer()) {
            server.page("/race", "<html>race</html>");
            int calls = ViewReleaseRaceTest.raceViews(6, () -> new Pagelet(host), v -> v.handle() != 0, (v, r) -> {
                switch (r.nextInt(5)) {
                    case 0 -> v.getURL();
                    case 1 -> v.navigate(server.url("/race"), null);
                    case 2 -> v.sendMessage(Pagelet.MSG_STOP_LOADING, null);
                    case 3 -> v.sendMessage(Pagelet.MSG_GO_BACK, null);
                    default -> v.sendMessage(Pagelet.MSG_RELOAD, null);
                }
                // Sends are queued for the main thread: four threads sending without pause would
                // outgrow it without end, the release waiting behind them.
                MainThreadProbe.drain();
            }, Pagelet::release);
            System.out.println("release race: " + calls + " calls in " + ReleaseRaceTest.ROUNDS + " rounds");
            assertTrue(calls > ReleaseRaceTest.ROUNDS * ReleaseRaceTest.THREADS, calls + " calls");
        }
    }
}
