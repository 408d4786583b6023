package nativetest;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.awt.BorderLayout;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.lang.reflect.InvocationTargetException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.function.BiConsumer;
import java.util.function.Function;
import java.util.function.Predicate;

/**
 * The browser's host side in tests: real Pagelets in real AWT Frames under the private X
 * server, every question and message recorded, input through xdotool, pixels by Robot.
 */
final class Browsing implements Pagelet.Host {
    /** Decisions and messages carry one sequence, so a test can tell which came first. */
    record Decision(Pagelet view, String url, String body, int seq) {}

    record Message(Pagelet view, int id, String text, int seq) {}

    static final long TIMEOUT_MS = 60_000;

    private final List<Decision> decisions = new ArrayList<>();
    private final List<Message> messages = new ArrayList<>();
    private final List<Frame> frames = new ArrayList<>();
    private int seq;
    // The host's own part, each run after the call is recorded and outside the lock: it may
    // release the view, send it messages or throw.
    volatile Predicate<String> allow = url -> true;
    volatile Function<Pagelet, Long> newWindow = view -> 0L;
    volatile BiConsumer<Pagelet, Message> afterMessage = (view, message) -> {};

    @Override
    public boolean canNavigateToUrl(Pagelet view, String url, byte[] body) {
        synchronized (this) {
            decisions.add(new Decision(view, url, body == null ? null : new String(body, StandardCharsets.ISO_8859_1),
                                       seq++));
            notifyAll();
        }
        return allow.test(url);
    }

    @Override
    public void navigationMessage(Pagelet view, int id, String text) {
        Message message;
        synchronized (this) {
            message = new Message(view, id, text, seq++);
            messages.add(message);
            notifyAll();
        }
        afterMessage.accept(view, message);
    }

    @Override
    public long createNewWindow(Pagelet view) {
        return newWindow.apply(view);
    }

    synchronized List<Decision> decisions() {
        return new ArrayList<>(decisions);
    }

    synchronized List<Message> messages() {
        return new ArrayList<>(messages);
    }

    /** Messages of one view from index `since` on. */
    synchronized List<Message> messages(Pagelet view, int since) {
        List<Message> result = new ArrayList<>();
        for (Message m : messages.subList(since, messages.size())) {
            if (m.view() == view) result.add(m);
        }
        return result;
    }

    synchronized int mark() {
        return messages.size();
    }

    synchronized int decisionMark() {
        return decisions.size();
    }

    /** The first message of the view with this id after `since`; fails after the timeout. */
    synchronized Message await(Pagelet view, int id, int since) {
        long end = System.currentTimeMillis() + TIMEOUT_MS;
        for (;;) {
            for (Message m : messages.subList(since, messages.size())) {
                if (m.view() == view && m.id() == id) return m;
            }
            long left = end - System.currentTimeMillis();
            if (left <= 0) throw new AssertionError("no message " + id + " within " + TIMEOUT_MS + " ms; got " + messages);
            try {
                wait(left);
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
        }
    }

    /** The first decision after `since` whose URL satisfies the test. */
    synchronized Decision awaitDecision(Predicate<String> url, int since) {
        long end = System.currentTimeMillis() + TIMEOUT_MS;
        for (;;) {
            for (Decision d : decisions.subList(since, decisions.size())) {
                if (url.test(d.url())) return d;
            }
            long left = end - System.currentTimeMillis();
            if (left <= 0) throw new AssertionError("no such decision within " + TIMEOUT_MS + " ms; got " + decisions);
            try {
                wait(left);
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
        }
    }

    /** The first decision since `since` whose URL passes; null when there is none yet. */
    synchronized Decision findDecision(Predicate<String> url, int since) {
        for (Decision d : decisions.subList(since, decisions.size())) {
            if (url.test(d.url())) return d;
        }
        return null;
    }

    /** Loads the URL (and POST text) and waits for the main frame's message 0. */
    Message load(Pagelet view, String url, String post) {
        int since = mark();
        view.navigate(url, post);
        return await(view, Pagelet.NAV_LOADED, since);
    }

    /** A new Pagelet in a Frame of its own at (x, y), shown and with its native view made. */
    Pagelet open(int x, int y) {
        Pagelet view = new Pagelet(this);
        show(view, x, y);
        return view;
    }

    void show(Pagelet view, int x, int y) {
        onEdt(() -> showNow(view, x, y));
        long end = System.currentTimeMillis() + TIMEOUT_MS;
        while (view.handle() == 0 || !view.isShowing()) {
            if (System.currentTimeMillis() > end) throw new AssertionError("the view did not appear");
            sleep(20);
        }
    }

    /** Shows the view later, without waiting: for the main thread, which must never wait for AWT. */
    void showLater(Pagelet view, int x, int y) {
        EventQueue.invokeLater(() -> showNow(view, x, y));
    }

    private void showNow(Pagelet view, int x, int y) {
        {
            Frame frame = new Frame("browser");
            frame.setLayout(new BorderLayout());
            frame.add(view, BorderLayout.CENTER);
            frame.setBounds(x, y, 480, 360);
            frame.setVisible(true);
            synchronized (this) {
                frames.add(frame);
            }
        }
    }

    /** Disposes every Frame, then releases the views. */
    void closeAll(Pagelet... views) {
        List<Frame> all;
        synchronized (this) {
            all = new ArrayList<>(frames);
            frames.clear();
        }
        onEdt(() -> all.forEach(Frame::dispose));
        for (Pagelet view : views) view.release();
    }

    /** The view's rectangle on the screen. */
    static Rectangle screenArea(Pagelet view) {
        Rectangle[] area = new Rectangle[1];
        onEdt(() -> area[0] = new Rectangle(view.getLocationOnScreen(), view.getSize()));
        return area[0];
    }

    static BufferedImage screenshot(Rectangle area) {
        try {
            return new Robot().createScreenCapture(area);
        } catch (java.awt.AWTException e) {
            throw new AssertionError(e);
        }
    }

    /** The share of pixels within 40 of the colour in every channel. */
    static double share(BufferedImage image, int rgb) {
        int hits = 0;
        for (int y = 0; y < image.getHeight(); y++) {
            for (int x = 0; x < image.getWidth(); x++) {
                int p = image.getRGB(x, y);
                boolean near = true;
                for (int shift = 0; shift <= 16; shift += 8) {
                    near &= Math.abs(((p >> shift) & 0xff) - ((rgb >> shift) & 0xff)) <= 40;
                }
                if (near) hits++;
            }
        }
        return hits / (double) (image.getWidth() * image.getHeight());
    }

    /** Waits until the view's rectangle is mostly this colour. */
    static double awaitColour(Pagelet view, int rgb, double atLeast) {
        long end = System.currentTimeMillis() + TIMEOUT_MS;
        double seen;
        do {
            seen = share(screenshot(screenArea(view)), rgb);
            if (seen >= atLeast) return seen;
            sleep(100);
        } while (System.currentTimeMillis() < end);
        return seen;
    }

    /** Clicks at a point of the view (view coordinates). */
    static void click(Pagelet view, int x, int y, int button) {
        Point origin = screenArea(view).getLocation();
        xdotool("mousemove", "--sync", String.valueOf(origin.x + x), String.valueOf(origin.y + y));
        xdotool("click", String.valueOf(button));
    }

    static void xdotool(String... args) {
        List<String> command = new ArrayList<>(List.of("xdotool"));
        command.addAll(List.of(args));
        Processes.Output result = Processes.run(command, 60);
        if (result == null) throw new AssertionError("xdotool " + String.join(" ", args) + " did not end in 60 s");
        if (result.exitCode() != 0) throw new AssertionError("xdotool " + String.join(" ", args) + ": " + result.text());
    }

    /** GTK's own top-level windows that are mapped now: dialogs and menus (views live in Canvases). */
    static java.util.Set<String> visibleWindows() {
        List<String> search = List.of("xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--classname", "^java$");
        Processes.Output result;
        for (int tries = 0; (result = Processes.run(search, 30)) == null; tries++) {
            if (tries == 2) throw new AssertionError("xdotool search did not end three times");
        }
        String out = result.text().trim();
        return out.isEmpty() ? new java.util.HashSet<>() : new java.util.HashSet<>(List.of(out.split("\\s+")));
    }

    /** A window mapped since `before` was taken, or null when none appears within the time. */
    static String newWindow(java.util.Set<String> before, long withinMs) {
        long end = System.currentTimeMillis() + withinMs;
        do {
            java.util.Set<String> now = visibleWindows();
            now.removeAll(before);
            if (!now.isEmpty()) return now.iterator().next();
            sleep(100);
        } while (System.currentTimeMillis() < end);
        return null;
    }

    static void onEdt(Runnable r) {
        try {
            EventQueue.invokeAndWait(r);
        } catch (InterruptedException | InvocationTargetException e) {
            throw new AssertionError(e);
        }
    }

    static void sleep(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            throw new AssertionError(e);
        }
    }
}
