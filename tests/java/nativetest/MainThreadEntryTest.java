package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static nativetest.Screen.eventually;
import static nativetest.Screen.onEdt;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.awt.Color;
import java.awt.Frame;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;
import org.junit.jupiter.api.Test;

/**
 * The main thread's one entry: messages sent from inside a main-thread callback keep their
 * order, and a Java exception thrown along any route into Java on the main thread is
 * described once and cleared before the next JNI call.
 */
class MainThreadEntryTest {
    @Test
    void aMessageSentFromAMainThreadCallbackArrivesAfterTheMessagesSentBeforeIt() throws Exception {
        Frame f = onEdt(() -> {
            Frame made = new Frame("order");
            made.setLayout(null);
            made.setBackground(new Color(ComponentBridgeTest.BACKGROUND));
            made.setBounds(0, 0, 300, 200);
            return made;
        });
        ColourViewA v = new ColourViewA(ComponentBridgeTest.RED);
        try {
            onEdt(() -> {
                v.setBounds(10, 10, 200, 150);
                f.add(v);
                f.setVisible(true);
            });
            v.sendMessage(0, 0);
            assertTrue(eventually(() -> v.view() != 0 && v.received(v.view()).length == 2, 5000), "the view is up");

            MainThreadProbe.whileHeld(() -> {
                v.sendMessage(1, 1);
                // A host callback on the main thread that sends a message of its own.
                assertTrue(MainThreadProbe.call(MainThreadProbe.Route.QUEUED_CALL, () -> v.sendMessage(3, 3), null));
                v.sendMessage(2, 2);
            });

            int[] expected = {0, 0, 1, 1, 2, 2, 3, 3};
            assertTrue(eventually(() -> v.received(v.view()).length == expected.length, 5000),
                       () -> Arrays.toString(v.received(v.view())));
            assertArrayEquals(expected, v.received(v.view()));
        } finally {
            onEdt(f::dispose);
            v.release();
        }
    }

    /**
     * The video view's end callback runs on the main thread, which is busy with it: a volume
     * another thread sends meanwhile is queued, and the callback's own volume behind it.
     */
    @Test
    void aMessageSentFromTheVideoViewsEndCallbackArrivesAfterTheMessagesSentBeforeIt(@TempDir Path dir) {
        Path movie = Sound.make(dir, "silent.mp4", "-f", "lavfi", "-i", "color=c=red:s=160x120:r=10:d=0.5",
                                "-c:v", "libx264", "-pix_fmt", "yuv420p");
        Cinelet view = new Cinelet();
        List<String> callbacks = new CopyOnWriteArrayList<>();
        view.addListener((message, text) -> {
            Thread other = new Thread(() -> view.sendMessage(MSG_SET_VOLUME, "10"));
            other.start();
            try {
                other.join();
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
            view.sendMessage(MSG_SET_VOLUME, "50");
            callbacks.add(message + " on " + Thread.currentThread().getName());
        });
        try (VideoWindow w = new VideoWindow(view, 40, 40, 160, 120)) {
            w.send(MSG_LOAD_FILE, movie.toString());
            w.send(MSG_PLAY, null);
            assertTrue(eventually(() -> !callbacks.isEmpty(), Screen.HANG_MILLIS), "the end of the movie");
            assertEquals(List.of("0 on Main thread"), callbacks);
            assertTrue(MainThreadProbe.drain());
            assertEquals(50, w.query(MSG_GET_VOLUME), "the callback's volume came last");
        }
    }

    /** GTK's start ignores SIGPIPE for the whole process; the JVM's own handler must be back after it. */
    @Test
    void gtkLeavesTheJvmsSigpipeHandlerInPlace() throws Exception {
        assertTrue(MainThreadProbe.drain(), "the main thread runs");
        long pipe = 1L << (13 - 1);
        assertEquals(0, signalMask("SigIgn") & pipe, "SIGPIPE is not ignored");
        assertEquals(pipe, signalMask("SigCgt") & pipe, "SIGPIPE is caught");
    }

    private static long signalMask(String field) throws Exception {
        for (String line : Files.readAllLines(Path.of("/proc/self/status")))
            if (line.startsWith(field + ":")) return Long.parseUnsignedLong(line.substring(field.length() + 1).strip(), 16);
        throw new AssertionError("no " + field + " in /proc/self/status");
    }

    @ParameterizedTest
    @EnumSource(MainThreadProbe.Route.class)
    void anExceptionFromAMainThreadCallbackIsDescribedOnceAndTheNextCallRuns(MainThreadProbe.Route route) {
        ChildJvm.Result r = ChildJvm.run(MainThreadScenario.class, 60, route.name());
        assertEquals(0, r.exitCode(), r.stderr());
        assertEquals("round 1: the next call ran\nround 2: the next call ran", r.stdout().strip(), r.stderr());
        for (int round = 1; round <= 2; round++) {
            String thrown = "callback broke on " + route + " round " + round;
            assertEquals(1, r.stderr().split(thrown, -1).length - 1, "descriptions of \"" + thrown + "\":\n" + r.stderr());
        }
        String line = "Main thread: a Java exception escaped " + route.work();
        assertEquals(2, r.stderr().split(line, -1).length - 1, r.stderr());
    }
}
