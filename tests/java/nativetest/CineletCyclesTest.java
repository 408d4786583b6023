package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static org.junit.jupiter.api.Assertions.*;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.awt.Frame;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * Views released while they play, again and again, leave nothing behind. The pointer rests
 * on the controller bar, as a user's would: each start and stop asks GTK for a tooltip
 * under it, while AWT destroys the Canvases there one after another.
 */
class CineletCyclesTest {
    private static final int CYCLES = 100;

    @Test
    void aHundredViewsReleasedWhilePlayingLeaveNoWindowPipelineThreadOrReference() {
        Frame frame = new Frame("cycles");
        Screen.onEdt(() -> {
            frame.setUndecorated(true);
            frame.setLayout(null);
            frame.setBounds(40, 40, 360, 280);
            frame.setVisible(true);
        });
        Screen.xdotool("mousemove", "75", "290");  // the play button of a view at 60, 60 (320 x 240)
        String video = TestVideos.path("colours.mp4");
        try {
            for (int i = 0; i < 3; i++) cycle(frame, video);  // the process's one-time setup
            census();  // its own one-time setup: the JVM's process reaper thread
            Map<String, Integer> before = census();
            for (int i = 0; i < CYCLES; i++) cycle(frame, video);
            boolean settled = Screen.eventually(() -> !grew(census(), before), Screen.HANG_MILLIS);
            assertTrue(settled, "before " + before + ", after " + census() + "; files: " + fileKinds());
        } finally {
            Screen.onEdt(frame::dispose);
        }
    }

    private static void cycle(Frame frame, String video) {
        Cinelet view = new Cinelet();
        Screen.onEdt(() -> {
            frame.add(view);
            view.setBounds(20, 20, 320, 240);
            frame.validate();
        });
        view.sendMessage(MSG_LOAD_FILE, video);
        view.sendMessage(MSG_PLAY, null);
        assertTrue(Screen.eventually(() -> view.query(MSG_GET_STATE) == 1, Screen.HANG_MILLIS), "playing");
        view.release();
        assertEquals(0, view.query(MSG_GET_STATE), "released: no counterpart");
        Screen.onEdt(() -> frame.remove(view));
    }

    // AWT makes a global reference or a thread of its own now and then (focus, events); a
    // leak of the views would show as a hundred.
    private static final int ONE_TIME_SLACK = 2;

    private static boolean grew(Map<String, Integer> now, Map<String, Integer> before) {
        return now.entrySet().stream().anyMatch(e -> e.getValue() > before.get(e.getKey()) + ONE_TIME_SLACK);
    }

    /** What a leak would leave: references, threads of the process (GStreamer's among them), X windows, files. */
    private static Map<String, Integer> census() {
        return Map.of(
            "global references", GlobalRefs.count(),
            "threads", new File("/proc/self/task").list().length,
            "Java threads", Thread.getAllStackTraces().size(),
            "open files", new File("/proc/self/fd").list().length,
            "X windows", xWindows());
    }

    private static Map<String, Long> fileKinds() {
        java.util.Map<String, Long> kinds = new java.util.TreeMap<>();
        for (File f : new File("/proc/self/fd").listFiles()) {
            try {
                String target = java.nio.file.Files.readSymbolicLink(f.toPath()).toString();
                kinds.merge(target.replaceAll("\\[\\d+\\]|\\d+$", ""), 1L, Long::sum);
            } catch (IOException ignored) {
                // closed meanwhile
            }
        }
        return kinds;
    }

    private static int xWindows() {
        try {
            Process p = Processes.start(new ProcessBuilder("xwininfo", "-root", "-tree").redirectErrorStream(true));
            String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            assertTrue(p.waitFor(10, TimeUnit.SECONDS));
            return (int) out.lines().filter(l -> l.trim().startsWith("0x")).count();
        } catch (IOException e) {
            throw new AssertionError(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }
}
