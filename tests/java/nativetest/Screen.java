package nativetest;

import java.awt.AWTException;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.image.BufferedImage;
import java.lang.reflect.InvocationTargetException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.function.BooleanSupplier;

/** What the X server shows (screenshot pixels), input through xdotool, AWT on its thread. */
final class Screen {
    private static Robot robot;

    private Screen() {}

    static synchronized BufferedImage capture(Rectangle area) {
        try {
            if (robot == null) robot = new Robot();
        } catch (AWTException e) {
            throw new AssertionError(e);
        }
        return robot.createScreenCapture(area);
    }

    static Rectangle onScreen(Component c) {
        return onEdt(() -> new Rectangle(c.getLocationOnScreen(), c.getSize()));
    }

    /**
     * Null when every pixel of the area has the colour, except inside `skip` (screen
     * coordinates, may be null); otherwise the first pixel that differs, described.
     */
    static String differs(Rectangle area, int rgb, Rectangle skip) {
        BufferedImage image = capture(area);
        for (int y = 0; y < area.height; y++) {
            for (int x = 0; x < area.width; x++) {
                if (skip != null && skip.contains(area.x + x, area.y + y)) continue;
                int found = image.getRGB(x, y) & 0xffffff;
                if (found != rgb) {
                    return String.format("pixel (%d,%d) is %06x, not %06x", area.x + x, area.y + y, found, rgb);
                }
            }
        }
        return null;
    }

    /** The one-pixel ring just outside the rectangle. */
    static List<Rectangle> ringAround(Rectangle r) {
        List<Rectangle> ring = new ArrayList<>();
        ring.add(new Rectangle(r.x - 1, r.y - 1, r.width + 2, 1));
        ring.add(new Rectangle(r.x - 1, r.y + r.height, r.width + 2, 1));
        ring.add(new Rectangle(r.x - 1, r.y, 1, r.height));
        ring.add(new Rectangle(r.x + r.width, r.y, 1, r.height));
        return ring;
    }

    /** How long a test waits for what the screen should show before it calls it a hang. */
    static final long HANG_MILLIS = 60_000;

    /** Waits until the condition holds; false after the limit. */
    static boolean eventually(BooleanSupplier condition, long millis) {
        long end = System.nanoTime() + millis * 1_000_000;
        while (!condition.getAsBoolean()) {
            if (System.nanoTime() > end) return false;
            sleep(20);
        }
        return true;
    }

    static void sleep(long millis) {
        try {
            Thread.sleep(millis);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    static <T> T onEdt(Callable<T> work) {
        if (EventQueue.isDispatchThread()) {
            try {
                return work.call();
            } catch (Exception e) {
                throw new AssertionError(e);
            }
        }
        List<T> result = new ArrayList<>();
        try {
            EventQueue.invokeAndWait(() -> {
                try {
                    result.add(work.call());
                } catch (Exception e) {
                    throw new AssertionError(e);
                }
            });
        } catch (InterruptedException | InvocationTargetException e) {
            throw new AssertionError(e);
        }
        return result.get(0);
    }

    static void onEdt(Runnable work) {
        onEdt(() -> {
            work.run();
            return null;
        });
    }

    /** Runs xdotool with the arguments and waits for it. */
    static void xdotool(String... args) {
        List<String> command = new ArrayList<>(List.of("xdotool"));
        command.addAll(List.of(args));
        try {
            Process p = Processes.start(new ProcessBuilder(command).inheritIO());
            if (p.waitFor() != 0) throw new AssertionError("xdotool failed: " + command);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    static void click(Point p) {
        xdotool("mousemove", Integer.toString(p.x), Integer.toString(p.y), "click", "1");
    }
}
