package nativetest;

import static nativetest.Screen.eventually;
import static nativetest.Screen.onEdt;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Color;
import java.awt.Frame;
import java.awt.Rectangle;
import java.io.IOException;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Views over many windows' lives and at the JVM's end; GTK beside AWT's own GTK use. */
class DesktopLifecycleTest {
    record Leftovers(int xWindows, int javaThreads, int nativeThreads, int globalRefs) {}

    static Leftovers leftovers() {
        System.gc();
        Screen.sleep(200);
        return new Leftovers(xWindows(), Thread.getAllStackTraces().size(), OsThreads.withoutJvmWorkers(), GlobalRefs.count());
    }

    /** The windows the X server holds, every client's, counted by xwininfo. */
    static int xWindows() {
        try {
            Process p = Processes.start(new ProcessBuilder("xwininfo", "-root", "-tree").redirectErrorStream(true));
            String tree = new String(p.getInputStream().readAllBytes());
            assertEquals(0, p.waitFor(), tree);
            Matcher m = Pattern.compile("(\\d+) children?[.:]").matcher(tree);
            int count = 0;
            while (m.find()) count += Integer.parseInt(m.group(1));
            return count;
        } catch (IOException e) {
            throw new AssertionError(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    static void cycle() {
        Frame f = onEdt(() -> {
            Frame made = new Frame("cycle");
            made.setLayout(null);
            made.setBackground(new Color(ComponentBridgeTest.BACKGROUND));
            made.setBounds(0, 0, 300, 200);
            return made;
        });
        ColourViewA v = new ColourViewA(ComponentBridgeTest.RED);
        onEdt(() -> {
            v.setBounds(10, 10, 200, 150);
            f.add(v);
            f.setVisible(true);
        });
        v.sendMessage(3, 1);
        Rectangle r = Screen.onScreen(v);
        Rectangle sample = new Rectangle(r.x + 100, r.y + 100, 4, 4);
        assertTrue(eventually(() -> Screen.differs(sample, ComponentBridgeTest.RED, null) == null, Screen.HANG_MILLIS),
                   "the view did not show");
        onEdt(f::dispose);
        v.release();
    }

    @Test
    void hundredCyclesLeaveNoWindowThreadOrReferenceBehind() {
        // AWT, GTK and the counting itself make their one-time windows, threads and caches.
        for (int i = 0; i < 3; i++) cycle();
        leftovers();
        Leftovers before = leftovers();
        for (int i = 0; i < 100; i++) cycle();
        Leftovers after = leftovers();
        assertEquals(before.xWindows(), after.xWindows(), "X windows");
        assertEquals(before.javaThreads(), after.javaThreads(), "Java threads");
        assertEquals(before.nativeThreads(), after.nativeThreads(), "threads");
        // AWT makes the odd global reference lazily by itself (measured: +1 now and then over
        // 100 Frames without any view); one left per cycle would add 100.
        assertTrue(after.globalRefs() - before.globalRefs() <= 2, before + " then " + after);
        assertEquals(0, new ColourViewA(0).liveViews());
    }

    // How long the exit takes, against a JVM without views: bench/desktop-exit.bench.sh.
    @Test
    void aJvmWithTwoViewsOpenExitsWithStatusZeroWithoutAbortOrHang() {
        ChildJvm.Result r = ChildJvm.run(DesktopScenario.class, 60, "exit-with-two-views");
        assertEquals(0, r.exitCode(), r.explain());
        assertTrue(r.stdout().contains("both views shown"), r.explain());
        assertTrue(r.stdout().contains("exiting at "), r.explain());
    }

    @ParameterizedTest(name = "GTK {0}")
    @CsvSource({
        "3, view shown, ",
        "2, view not shown, 'GTK 2 is loaded in this process (the GTK look-and-feel); views need GTK 3: "
            + "start Java with -Djdk.gtk.version=3 or use another look-and-feel'",
    })
    void theGtkLookAndFeelSharesGtk3AndGtk2IsRefusedClearly(String version, String outcome, String message) {
        ChildJvm.Result r = ChildJvm.run(DesktopScenario.class, 60, "gtk-look-and-feel", version);
        assertEquals(0, r.exitCode(), r.explain());
        assertTrue(r.stdout().contains(outcome), r.explain());
        if (message != null) {
            assertTrue(r.stderr().contains(message), r.explain());
        } else {
            assertTrue(!r.stderr().contains("Main thread:"), r.explain());
        }
    }
}
