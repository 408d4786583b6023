import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Point;
import java.awt.Robot;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * The video view against gst-launch-1.0 playbin with the same video sink, timed by the
 * same screen reads. Modes (one line of figures on standard output):
 *   first FILE       ms from MSG_PLAY (movie loaded, its first frame shown) to the next
 *                    frame on screen, and from MSG_LOAD_FILE + MSG_PLAY to the first frame
 *   peer FILE        ms from starting gst-launch-1.0 to its first red frame on screen
 *   cpu FILE         CPU seconds of this process from the load to the end of the movie
 */
public final class VideoBench {
    static final Color RED = new Color(255, 0, 0);
    static Robot robot;

    public static void main(String[] args) {
        try {
            robot = new Robot();
            switch (args[0]) {
                case "first" -> first(args[1]);
                case "peer" -> peer(args[1]);
                case "cpu" -> cpu(args[1]);
                default -> throw new IllegalArgumentException(args[0]);
            }
        } catch (Throwable e) {
            e.printStackTrace();
            System.exit(1);  // AWT's threads would keep the JVM alive
        }
        System.exit(0);
    }

    static boolean near(Color a, Color b) {
        return Math.abs(a.getRed() - b.getRed()) < 40 && Math.abs(a.getGreen() - b.getGreen()) < 40
            && Math.abs(a.getBlue() - b.getBlue()) < 40;
    }

    static long until(Point at, Color colour) {
        long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(10);
        while (System.nanoTime() < end) {
            if (near(robot.getPixelColor(at.x, at.y), colour)) return System.nanoTime();
        }
        throw new AssertionError("no " + colour + " at " + at);
    }

    static Cinelet open(Frame frame, int width, int height) throws Exception {
        Cinelet view = new Cinelet();
        EventQueue.invokeAndWait(() -> {
            frame.setUndecorated(true);
            view.setPreferredSize(new Dimension(width, height));
            frame.add(view);
            frame.pack();
            frame.setLocation(700, 100);
            frame.setVisible(true);
        });
        view.sendMessage(MSG_SET_CONTROLLER_VISIBLE, "false");
        return view;
    }

    static Point middle(Cinelet view) throws Exception {
        Point[] p = new Point[1];
        EventQueue.invokeAndWait(() -> {
            Point o = view.getLocationOnScreen();
            p[0] = new Point(o.x + view.getWidth() / 2, o.y + view.getHeight() / 2);
        });
        return p[0];
    }

    /** The file's first frame is blue, every later one red. */
    static void first(String file) throws Exception {
        Frame frame = new Frame("bench");
        Cinelet view = open(frame, 320, 240);
        Point at = middle(view);
        Color blue = new Color(0, 0, 255);
        // Warm-up: the first movie of the process sets up GStreamer and its plugins.
        view.sendMessage(MSG_LOAD_FILE, file);
        until(at, blue);
        view.sendMessage(MSG_LOAD_FILE, file);
        until(at, blue);
        long t0 = System.nanoTime();
        view.sendMessage(MSG_PLAY, null);
        long play = until(at, RED) - t0;
        view.sendMessage(MSG_CLOSE, null);
        until(at, Color.BLACK);
        t0 = System.nanoTime();
        view.sendMessage(MSG_LOAD_FILE, file);
        view.sendMessage(MSG_PLAY, null);
        long loadPlay = until(at, blue) - t0;
        System.out.printf("%.1f %.1f%n", play / 1e6, loadPlay / 1e6);
        view.release();
    }

    static void peer(String file) throws Exception {
        Point at = new Point(160, 120);  // gtksink's own window, top left of the screen
        if (near(robot.getPixelColor(at.x, at.y), RED)) throw new AssertionError("screen not clear");
        long t0 = System.nanoTime();
        Process p = new ProcessBuilder("gst-launch-1.0", "-q", "playbin", "uri=" + Path.of(file).toUri(),
                                       "video-sink=gtksink", "audio-sink=pulsesink")
                        .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        long shown = until(at, RED) - t0;
        p.destroy();
        p.waitFor();
        System.out.printf("%.1f%n", shown / 1e6);
    }

    static double cpuSeconds() throws Exception {
        String[] f = Files.readString(Path.of("/proc/self/stat")).replaceAll("^.*\\) ", "").split(" ");
        return (Long.parseLong(f[11]) + Long.parseLong(f[12])) / 100.0;  // utime + stime, clock ticks
    }

    static void cpu(String file) throws Exception {
        Frame frame = new Frame("bench");
        Cinelet view = open(frame, 1280, 720);
        CountDownLatch ended = new CountDownLatch(1);
        view.addListener((m, t) -> ended.countDown());
        Thread.sleep(500);
        double before = cpuSeconds();
        long t0 = System.nanoTime();
        view.sendMessage(MSG_LOAD_FILE, file);
        view.sendMessage(MSG_PLAY, null);
        if (!ended.await(600, TimeUnit.SECONDS)) throw new AssertionError("no end");
        double cpu = cpuSeconds() - before;
        double wall = (System.nanoTime() - t0) / 1e9;
        view.release();  // the sink reports its rendered and dropped frames as it stops
        System.out.printf("%.2f %.2f%n", cpu, wall);
    }
}
