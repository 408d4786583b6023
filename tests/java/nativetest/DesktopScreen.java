package nativetest;

import java.awt.Color;
import java.awt.Component;
import java.awt.Frame;
import java.awt.GraphicsEnvironment;
import java.awt.Insets;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Window;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Predicate;
import javax.imageio.ImageIO;
import javax.swing.SwingUtilities;

/**
 * The desktop a test runs on (tests/with-desktop.sh): what it shows, in the display's
 * device pixels, and input through XTEST. On an X server the screen is read from the X
 * server's root window (DesktopProbe.capture); under weston from the compositor, since
 * Xwayland's root window shows nothing of its own: with weston-screenshooter on the
 * headless backend, from the outer X server's root on the X11 backend, where the
 * compositor's output window is what it shows. There input goes to the outer server too,
 * the compositor's seat, as a user's would; its output lies at +0+0 of that root at scale
 * 1, so positions on it are positions on the compositor's screen.
 */
final class DesktopScreen {
    /** none, openbox, xfwm4, weston or weston-x11. */
    static final String DESKTOP = System.getenv().getOrDefault("MELOTRAX_DESKTOP", "none");
    /** The X server whose input is the compositor's seat (weston-x11); null elsewhere. */
    static final String SEAT_DISPLAY = System.getenv("MELOTRAX_SEAT_DISPLAY");
    /** Only a hang waits this long. */
    static final long DEADLINE_MS = 30_000;

    private DesktopScreen() {}

    /** Under weston, its headless backend or its X11 one: its window manager places windows. */
    static boolean weston() {
        return DESKTOP.startsWith("weston");
    }

    static boolean windowManager() {
        return !DESKTOP.equals("none");
    }

    /** The JDK's UI scale: device pixels per user-space pixel. */
    static double uiScale() {
        return GraphicsEnvironment.getLocalGraphicsEnvironment().getDefaultScreenDevice()
            .getDefaultConfiguration().getDefaultTransform().getScaleX();
    }

    /**
     * The component's rectangle on the screen in device pixels, where the X server has it:
     * AWT's own idea can be off. A window manager may place a window without AWT learning
     * where (weston), AWT may not know its decorations yet, and without a window manager it
     * may keep a Frame's place from before it was shown. A heavyweight component's (a view's
     * Canvas, an AWT TextField) is its own X window's; a lightweight one's comes from AWT,
     * corrected by its Frame's place on the X server.
     */
    static Rectangle device(Component c) {
        if (Screen.onEdt(() -> !c.isLightweight() && !(c instanceof Window))) {
            int[] area = Screen.onEdt(() -> DesktopProbe.componentArea(c));
            if (area != null) return new Rectangle(area[0], area[1], area[2], area[3]);
        }
        Rectangle r = device(Screen.onScreen(c));
        Point offset = Screen.onEdt(() -> placeOffset(c));
        r.translate(offset.x, offset.y);
        return r;
    }

    /** Where the X server has the component's Frame against where AWT thinks it is. */
    private static Point placeOffset(Component c) {
        Window w = c instanceof Window window ? window : SwingUtilities.getWindowAncestor(c);
        if (!(w instanceof Frame f)) return new Point();
        int[] real = DesktopProbe.windowPosition(f.getTitle());
        if (real == null) return new Point();
        // The window of that title is the Frame's inside its decorations.
        Insets insets = f.getInsets();
        Point at = f.getLocationOnScreen();
        Rectangle awt = device(new Rectangle(at.x + insets.left, at.y + insets.top, 1, 1));
        return new Point(real[0] - awt.x, real[1] - awt.y);
    }

    static Rectangle device(Rectangle user) {
        double s = uiScale();
        return new Rectangle((int) Math.round(user.x * s), (int) Math.round(user.y * s),
                             (int) Math.round(user.width * s), (int) Math.round(user.height * s));
    }

    /** The whole screen in device pixels. */
    static Rectangle screen() {
        return device(Screen.onEdt(() -> GraphicsEnvironment.getLocalGraphicsEnvironment()
            .getDefaultScreenDevice().getDefaultConfiguration().getBounds()));
    }

    /** A screenshot's pixels, by device position on the screen. */
    record Shot(BufferedImage image, int x0, int y0) {
        /** Null off the screen. */
        Color at(int x, int y) {
            int ix = x - x0, iy = y - y0;
            if (ix < 0 || iy < 0 || ix >= image.getWidth() || iy >= image.getHeight()) return null;
            return new Color(image.getRGB(ix, iy));
        }

        boolean shows(int x, int y, Color colour) {
            Color found = at(x, y);
            return found != null && near(found, colour);
        }
    }

    /** What the screen shows now in this device area (the whole screen under weston). */
    static Shot shot(Rectangle area) {
        return weston() && SEAT_DISPLAY == null ? compositorShot() : xShot(area);
    }

    private static Shot xShot(Rectangle area) {
        Rectangle clipped = area.intersection(screen());
        // Off the screen: nothing to see (every pixel asked for is off it), so a check retries.
        if (clipped.isEmpty()) return new Shot(new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB), -1, -1);
        int[] pixels = DesktopProbe.capture(clipped.x, clipped.y, clipped.width, clipped.height);
        if (pixels == null) throw new AssertionError("the X server gave no pixels of " + clipped);
        BufferedImage image = new BufferedImage(clipped.width, clipped.height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, clipped.width, clipped.height, pixels, 0, clipped.width);
        return new Shot(image, clipped.x, clipped.y);
    }

    private static Shot compositorShot() {
        try {
            Path folder = Files.createTempDirectory("weston-shot");
            try {
                // It writes into the folder it runs in.
                Media.run(List.of("sh", "-c", "cd \"$0\" && exec weston-screenshooter", folder.toString()));
                try (var files = Files.list(folder)) {
                    Path png = files.findFirst().orElseThrow(() -> new AssertionError("no screenshot"));
                    BufferedImage image = ImageIO.read(png.toFile());
                    Files.delete(png);
                    return new Shot(image, 0, 0);
                }
            } finally {
                Files.delete(folder);
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /**
     * Waits until a screenshot of the area satisfies the test; the last one when it never
     * does, after saving the whole screen as desktop-NAME-failure-N.png in the working folder
     * (NAME: MELOTRAX_DESKTOP_NAME, the configuration's).
     */
    static Shot await(Rectangle area, Predicate<Shot> test) {
        long end = System.nanoTime() + DEADLINE_MS * 1_000_000;
        for (;;) {
            Shot shot = shot(area);
            if (test.test(shot)) return shot;
            if (System.nanoTime() > end) {
                saveScreen();
                return shot;
            }
            Screen.sleep(SEAT_DISPLAY == null && weston() ? 100 : 30);
        }
    }

    /**
     * Waits until the component's area shows what `problem` finds no fault with (null),
     * measuring the area anew for each screenshot: a window manager moves and sizes
     * windows in its own time. The last fault, or null.
     */
    static String awaitShown(Component c, java.util.function.BiFunction<Shot, Rectangle, String> problem) {
        long end = System.nanoTime() + DEADLINE_MS * 1_000_000;
        for (;;) {
            Rectangle r = device(c);
            Shot shot = shot(new Rectangle(r.x - 4, r.y - 4, r.width + 8, r.height + 8));
            String fault = problem.apply(shot, r);
            if (fault == null) return null;
            if (System.nanoTime() > end) {
                saveScreen();
                return fault + " (at " + r + ")";
            }
            Screen.sleep(SEAT_DISPLAY == null && weston() ? 100 : 30);
        }
    }

    private static int failures;

    private static void saveScreen() {
        String name = System.getenv().getOrDefault("MELOTRAX_DESKTOP_NAME", DESKTOP);
        File file = new File("desktop-" + name + "-failure-" + ++failures + ".png");
        try {
            ImageIO.write(shot(screen()).image(), "png", file);
            System.out.println("screen saved to " + file.getAbsolutePath());
        } catch (IOException e) {
            System.out.println("screen not saved: " + e);
        }
    }

    static boolean near(Color a, Color b) {
        return Math.abs(a.getRed() - b.getRed()) < 40 && Math.abs(a.getGreen() - b.getGreen()) < 40
            && Math.abs(a.getBlue() - b.getBlue()) < 40;
    }

    static String hex(Color c) {
        return c == null ? "off the screen" : String.format("%06x", c.getRGB() & 0xffffff);
    }

    /** Pointer to a device position of the screen and a click there (XTEST, also on Xwayland). */
    static void click(int x, int y, int button) {
        input("xte", "mousemove " + x + " " + y, "usleep 50000", "mouseclick " + button);
    }

    static void key(String name) {
        input("xdotool", "key", name);
    }

    static void type(String text) {
        input("xdotool", "type", "--delay", "30", text);
    }

    /** A drag with the Super key held from a device position by dx, dy: weston's move by hand. */
    static void dragWithSuper(int x, int y, int dx, int dy) {
        input("xdotool", "mousemove", String.valueOf(x), String.valueOf(y), "keydown", "super", "mousedown", "1",
              "mousemove", String.valueOf(x + dx), String.valueOf(y + dy), "mouseup", "1", "keyup", "super");
    }

    /** Runs an XTEST tool on the seat's X server where there is one, else on DISPLAY. */
    private static void input(String... command) {
        List<String> line = new ArrayList<>();
        if (SEAT_DISPLAY != null) line.addAll(List.of("env", "DISPLAY=" + SEAT_DISPLAY));
        line.addAll(List.of(command));
        Media.run(line);
    }

    /**
     * Whether a window can be activated here, which the keyboard's hand-over, a Swing
     * popup (closed at once in a window never activated) and AWT's own moves and hiding of
     * a Frame (weston's window manager then places it anew without AWT learning where)
     * need. Not under weston's headless backend: it has no seat, so its window manager
     * activates no window, and it resets every X focus change it did not make itself (a
     * view's, AWT's, a test's) to that none. Its X11 backend has one.
     */
    static boolean activation() {
        return !DESKTOP.equals("weston");
    }

    /** The points of a one-pixel ring just outside the rectangle: corners and edge middles. */
    static List<int[]> ringPoints(Rectangle r) {
        List<int[]> points = new ArrayList<>();
        int left = r.x - 2, right = r.x + r.width + 1, top = r.y - 2, bottom = r.y + r.height + 1;
        int midX = r.x + r.width / 2, midY = r.y + r.height / 2;
        for (int[] p : new int[][] {{left, top}, {midX, top}, {right, top}, {left, midY}, {right, midY},
                                    {left, bottom}, {midX, bottom}, {right, bottom}}) {
            points.add(p);
        }
        return points;
    }
}
