package nativetest;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.util.List;
import java.util.function.BooleanSupplier;

/**
 * Browser scenarios run in a child JVM (the native log lines go to its fd 2): each checks
 * what the host and the local server saw and fails with an AssertionError; the test that
 * started it checks the exit status and the log. "SCENARIO DONE" ends a passed run.
 */
public final class BrowserScenario {
    private BrowserScenario() {}

    public static void main(String[] args) {
        try (WebServer server = new WebServer()) {
            Browsing browsing = new Browsing();
            switch (args[0]) {
                case "page" -> BrowserPageScenarios.pageAndTyping(server, browsing);
                case "navigations" -> BrowserPageScenarios.navigations(server, browsing);
                case "post" -> BrowserPageScenarios.postNavigations(server, browsing);
                case "windows" -> BrowserWindowScenarios.newWindows(server, browsing);
                case "loads" -> BrowserLoadScenarios.loads(server, browsing);
                case "dialogs" -> BrowserLoadScenarios.dialogsAndMenu(server, browsing);
                case "lifecycle" -> BrowserWindowScenarios.lifecycle(server, browsing);
                case "cycles" -> BrowserWindowScenarios.cycles(server, browsing);
                case "exit" -> BrowserWindowScenarios.exitWithViewsOpen(server, browsing);
                case "hostile" -> BrowserHostileScenarios.run(args[1], server, browsing);
                case "callback-order" -> BrowserBoundaryScenarios.callbackOrder(server, browsing);
                case "release-in-callbacks" -> BrowserBoundaryScenarios.releaseInCallbacks(server, browsing);
                case "paint-during-alert" -> BrowserBoundaryScenarios.paintDuringAlert(server, browsing);
                default -> throw new IllegalArgumentException(args[0]);
            }
        } catch (Throwable failure) {
            // Open Frames would keep the JVM alive.
            failure.printStackTrace();
            System.exit(1);
        }
        System.out.println("SCENARIO DONE");
        System.exit(0);
    }

    static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    static void checkEquals(Object expected, Object actual, String what) {
        if (expected == null ? actual != null : !expected.equals(actual)) {
            throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    /** Waits up to the harness timeout for the condition. */
    static void eventually(BooleanSupplier condition, String what) {
        long end = System.currentTimeMillis() + Browsing.TIMEOUT_MS;
        while (!condition.getAsBoolean()) {
            if (System.currentTimeMillis() > end) throw new AssertionError("never: " + what);
            Browsing.sleep(20);
        }
    }

    /** Messages of the view with this id. */
    static List<String> texts(List<Browsing.Message> messages, int id) {
        return messages.stream().filter(m -> m.id() == id).map(Browsing.Message::text).toList();
    }

    static void send(Pagelet view, int message) {
        view.sendMessage(message, null);
    }
}
