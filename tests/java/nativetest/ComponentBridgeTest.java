package nativetest;

import static nativetest.Screen.differs;
import static nativetest.Screen.eventually;
import static nativetest.Screen.onEdt;
import static nativetest.Screen.onScreen;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Color;
import java.awt.Component;
import java.awt.Frame;
import java.awt.Panel;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.TextField;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.function.BooleanSupplier;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Views of the test-only colour libraries in a real AWT Frame under the private Xvfb:
 * what the screen shows, where messages arrive, where keys go.
 */
class ComponentBridgeTest {
    static final int BACKGROUND = 0x3050a0;
    static final int RED = 0xd02020;
    static final int GREEN = 0x20a040;
    // The view's text entry sits in its top-left corner; the colour fills the rest.
    static final int ENTRY_ZONE = 170;

    private final List<Frame> frames = new ArrayList<>();
    private final List<ColourView> views = new ArrayList<>();

    @AfterEach
    void closeEverything() {
        onEdt(() -> frames.forEach(Frame::dispose));
        views.forEach(ColourView::release);
    }

    Frame frame(int width, int height) {
        Frame f = onEdt(() -> {
            Frame made = new Frame("bridge test");
            made.setLayout(null);
            made.setBackground(new Color(BACKGROUND));
            made.setBounds(0, 0, width, height);
            return made;
        });
        frames.add(f);
        return f;
    }

    <V extends ColourView> V view(V v, Rectangle bounds) {
        onEdt(() -> v.setBounds(bounds));
        views.add(v);
        return v;
    }

    /** Shows the Frame; its views are made when this returns (a Canvas makes its view in a task it posts). */
    static void show(Frame f) {
        onEdt(() -> f.setVisible(true));
        onEdt(() -> {});
    }

    /** Null when the colour fills the component's rectangle and nothing beyond it. */
    static String showsExactly(Component c, int rgb) {
        Rectangle r = onScreen(c);
        Rectangle entry = new Rectangle(r.x, r.y, ENTRY_ZONE, 60);
        String inside = differs(r, rgb, entry);
        if (inside != null) return "inside: " + inside;
        for (Rectangle edge : Screen.ringAround(r)) {
            String outside = differs(edge, BACKGROUND, null);
            if (outside != null) return "outside: " + outside;
        }
        return null;
    }

    static void assertShows(Component c, int rgb) {
        assertTrue(eventually(() -> showsExactly(c, rgb) == null, Screen.HANG_MILLIS), () -> showsExactly(c, rgb));
    }

    @Test
    void theColourFillsTheCanvasAndFollowsResizeMoveHideAndShow() {
        Frame f = frame(600, 400);
        ColourViewA v = view(new ColourViewA(RED), new Rectangle(40, 50, 240, 130));
        onEdt(() -> f.add(v));
        show(f);
        assertShows(v, RED);

        onEdt(() -> v.setSize(300, 170));
        assertShows(v, RED);

        Rectangle before = onScreen(v);
        onEdt(() -> v.setLocation(250, 200));
        assertShows(v, RED);
        // Where it was, the Frame shows again (the old area's part clear of the new one).
        Rectangle vacated = new Rectangle(before.x, before.y, 200, 140);
        assertTrue(eventually(() -> differs(vacated, BACKGROUND, null) == null, Screen.HANG_MILLIS),
                   () -> differs(vacated, BACKGROUND, null));

        Rectangle shown = onScreen(v);
        onEdt(() -> v.setVisible(false));
        assertTrue(eventually(() -> differs(shown, BACKGROUND, null) == null, Screen.HANG_MILLIS),
                   () -> differs(shown, BACKGROUND, null));
        onEdt(() -> v.setVisible(true));
        assertShows(v, RED);
    }

    @Test
    void twoLibrariesShowTheirOwnColoursFromOneMainThread() {
        Frame f = frame(600, 400);
        ColourViewA a = view(new ColourViewA(RED), new Rectangle(20, 30, 250, 150));
        ColourViewB b = view(new ColourViewB(GREEN), new Rectangle(300, 30, 250, 150));
        onEdt(() -> {
            f.add(a);
            f.add(b);
        });
        a.sendMessage(1, 1);
        b.sendMessage(2, 2);
        show(f);
        assertShows(a, RED);
        assertShows(b, GREEN);

        assertTrue(eventually(() -> a.received(a.view()).length == 2 && b.received(b.view()).length == 2, Screen.HANG_MILLIS));
        long thread = a.buildThread(a.view());
        assertTrue(thread > 0, "library A built its widgets off the main thread");
        assertEquals(thread, b.buildThread(b.view()), "the two libraries have different main threads");
        assertEquals(thread, a.deliveryThread(a.view()));
        assertEquals(thread, b.deliveryThread(b.view()));
        Thread main = Thread.getAllStackTraces().keySet().stream()
            .filter(t -> t.getName().equals("Main thread")).findFirst().orElseThrow();
        assertTrue(main.isDaemon(), "the main thread keeps the JVM from exiting");
    }

    @Test
    void messagesFromThreeThreadsArriveInEachThreadsOrderAfterThoseSentEarly() throws Exception {
        Frame f = frame(400, 300);
        ColourViewA v = view(new ColourViewA(RED), new Rectangle(20, 20, 300, 200));
        int early = 10;
        for (int i = 0; i < early; i++) v.sendMessage(7, i);  // before the peer exists
        onEdt(() -> f.add(v));
        show(f);

        int[] counts = {334, 333, 333};
        CountDownLatch start = new CountDownLatch(1);
        List<Thread> senders = new ArrayList<>();
        for (int t = 0; t < 3; t++) {
            int sender = t;
            Thread thread = new Thread(() -> {
                try {
                    start.await();
                } catch (InterruptedException e) {
                    return;
                }
                for (int i = 0; i < counts[sender]; i++) v.sendMessage(sender, i);
            });
            thread.start();
            senders.add(thread);
        }
        start.countDown();
        for (Thread t : senders) t.join();

        int total = early + 1000;
        assertTrue(eventually(() -> v.received(v.view()).length == 2 * total, Screen.HANG_MILLIS),
                   () -> "received " + v.received(v.view()).length / 2 + " of " + total);
        int[] pairs = v.received(v.view());
        for (int i = 0; i < early; i++) {
            assertArrayEquals(new int[] {7, i}, new int[] {pairs[2 * i], pairs[2 * i + 1]}, "early message " + i);
        }
        int[] next = new int[3];
        for (int i = early; i < total; i++) {
            int sender = pairs[2 * i];
            assertEquals(next[sender], pairs[2 * i + 1], "order of thread " + sender);
            next[sender]++;
        }
        assertArrayEquals(counts, next);
        assertTrue(v.deliveryThread(v.view()) > 0, "a message was delivered off the main thread");
    }

    @Test
    void forgettingAViewDropsItsQueuedMessagesAndTakesItOutOfTheCanvas() {
        Frame f = frame(400, 300);
        ColourViewA v = view(new ColourViewA(RED), new Rectangle(20, 20, 300, 200));
        onEdt(() -> f.add(v));
        show(f);
        assertShows(v, RED);
        v.sendMessage(1, 1);
        assertTrue(eventually(() -> v.received(v.view()).length == 2, Screen.HANG_MILLIS));

        v.holdMain(300);
        for (int i = 0; i < 50; i++) v.sendMessage(2, i);  // queued behind the busy main thread
        v.forget(v.view());
        assertArrayEquals(new int[] {1, 1}, v.received(v.view()), "messages queued before the release came through");
        assertEquals(1, v.detachedCount(v.view()));
        Rectangle r = onScreen(v);
        assertTrue(eventually(() -> differs(r, BACKGROUND, null) == null, Screen.HANG_MILLIS), () -> differs(r, BACKGROUND, null));
        v.sendMessage(3, 3);  // after the release: goes nowhere
        Screen.sleep(100);
        assertArrayEquals(new int[] {1, 1}, v.received(v.view()));
    }

    @Test
    void typingReachesTheClickedEntryAndAnAwtTextFieldTakesTheKeysBack() {
        Frame f = frame(600, 300);
        ColourViewA v = view(new ColourViewA(RED), new Rectangle(20, 20, 300, 200));
        TextField field = onEdt(() -> new TextField(""));
        onEdt(() -> {
            field.setBounds(350, 20, 150, 30);
            f.add(v);
            f.add(field);
        });
        show(f);
        assertShows(v, RED);
        Rectangle view = onScreen(v);
        Rectangle text = onScreen(field);
        Point entry = new Point(view.x + 30, view.y + 25);
        Point awt = new Point(text.x + 20, text.y + 15);

        // Each time the keys are typed once the X server has the keyboard where they go: keys
        // sent before would go to the window that had it.
        Runnable keysInView = () -> assertTrue(eventually(() -> DesktopProbe.focusWithin(view.x, view.y, view.width, view.height),
                                                          Screen.HANG_MILLIS), "the view has the keyboard");
        Runnable keysInField = () -> assertTrue(eventually(() -> onEdt(field::isFocusOwner)
                                                           && !DesktopProbe.focusWithin(view.x, view.y, view.width, view.height),
                                                           Screen.HANG_MILLIS), "the AWT field has the keyboard");
        Screen.click(entry);
        keysInView.run();
        Screen.xdotool("type", "--delay", "30", "abc");
        assertTrue(eventually(() -> v.entryText(v.view()).equals("abc"), Screen.HANG_MILLIS), () -> v.entryText(v.view()));

        Screen.click(awt);
        keysInField.run();
        Screen.xdotool("type", "--delay", "30", "xyz");
        assertTrue(eventually(() -> onEdt(field::getText).equals("xyz"), Screen.HANG_MILLIS), () -> onEdt(field::getText));
        assertEquals("abc", v.entryText(v.view()));

        Screen.click(new Point(view.x + 150, view.y + 150));  // the view's colour, not the entry
        Screen.click(entry);
        keysInView.run();
        Screen.xdotool("key", "End");
        Screen.xdotool("type", "--delay", "30", "de");
        assertTrue(eventually(() -> v.entryText(v.view()).equals("abcde"), Screen.HANG_MILLIS), () -> v.entryText(v.view()));
        assertEquals("xyz", onEdt(field::getText));

        // The view library asks for the keyboard itself (no click).
        Screen.click(awt);
        keysInField.run();
        Screen.xdotool("type", "--delay", "30", "1");
        assertTrue(eventually(() -> onEdt(field::getText).equals("xyz1"), Screen.HANG_MILLIS), () -> onEdt(field::getText));
        v.focus(v.view());
        keysInView.run();
        Screen.xdotool("type", "--delay", "30", "fg");
        assertTrue(eventually(() -> v.entryText(v.view()).equals("abcdefg"), Screen.HANG_MILLIS), () -> v.entryText(v.view()));
        assertEquals("xyz1", onEdt(field::getText));
    }

    /**
     * The window is activated again (a window manager's WM_TAKE_FOCUS, sent by hand) while
     * a click into the other view is on its way: the Canvas of the view that had the keys
     * asks for them back before AWT learns of the click. The clicked view keeps them; given
     * back, they stayed in a view AWT no longer meant, its window never active again.
     */
    @Test
    void aClickIntoTheOtherViewWinsOverAnActivationThatCameFirst() throws Exception {
        Frame f = frame(640, 300);
        onEdt(() -> f.setTitle("focus race"));
        ColourViewA a = view(new ColourViewA(RED), new Rectangle(20, 40, 280, 200));
        ColourViewA b = view(new ColourViewA(GREEN), new Rectangle(330, 40, 280, 200));
        TextField field = onEdt(() -> new TextField(""));
        onEdt(() -> {
            field.setBounds(20, 255, 150, 30);
            f.add(a);
            f.add(b);
            f.add(field);
        });
        show(f);
        assertShows(a, RED);
        assertShows(b, GREEN);
        Rectangle ra = onScreen(a), rb = onScreen(b), text = onScreen(field);
        // AWT's window active first (a click into AWT), so that AWT grants the first view's
        // Canvas the focus at once.
        Screen.click(new Point(text.x + 20, text.y + 15));
        assertTrue(eventually(() -> onEdt(field::isFocusOwner), Screen.HANG_MILLIS), "the AWT field has the focus");
        Screen.click(new Point(ra.x + 30, ra.y + 25));
        // AWT counts its window inactive while a view has the keys; its Canvas is the
        // window's focus owner for when it is active again.
        assertTrue(eventually(() -> DesktopProbe.focusWithin(ra.x, ra.y, ra.width, ra.height)
                              && onEdt(() -> f.getMostRecentFocusOwner() == a), Screen.HANG_MILLIS),
                   "the first view has the keyboard");
        // The pointer is over the second view's entry before the main thread is held: only
        // the press waits there.
        Screen.xdotool("mousemove", Integer.toString(rb.x + 30), Integer.toString(rb.y + 25));
        for (int i = 0; i < 3; i++) MainThreadProbe.drain();

        CountDownLatch held = new CountDownLatch(1), release = new CountDownLatch(1);
        assertTrue(MainThreadProbe.call(MainThreadProbe.Route.SOURCE, () -> {
            held.countDown();
            try {
                release.await();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }, null));
        try {
            held.await();
            Screen.xdotool("click", "1");
            assertTrue(DesktopProbe.offerFocus("focus race"), "the window is there");
            // AWT activates the window and gives its focus owner, the first view's Canvas,
            // the focus: its take is queued behind the held main thread.
            assertTrue(eventually(() -> onEdt(a::isFocusOwner), Screen.HANG_MILLIS), "the window was activated");
            onEdt(() -> {});
            onEdt(() -> {});
        } finally {
            release.countDown();
        }
        // A take queued before the release has run by the second look: a stale one would
        // have moved the keyboard on after it passed through the clicked view.
        BooleanSupplier keysInB = () -> DesktopProbe.keysSettledIn(b, rb);
        assertTrue(eventually(keysInB, Screen.HANG_MILLIS), "the clicked view has the keyboard");
        MainThreadProbe.drain();
        onEdt(() -> {});
        MainThreadProbe.drain();
        assertTrue(eventually(keysInB, Screen.HANG_MILLIS), "the clicked view kept the keyboard");
        Screen.xdotool("type", "--delay", "30", "k");
        assertTrue(eventually(() -> b.entryText(b.view()).equals("k"), Screen.HANG_MILLIS),
                   () -> "the clicked view has " + b.entryText(b.view()) + ", the other " + a.entryText(a.view())
                       + "; the X focus: " + DesktopProbe.focusWindow());
        assertEquals("", a.entryText(a.view()));
    }

    @Test
    void theViewFollowsTheCanvasToAnotherParent() {
        Frame f = frame(640, 400);
        Panel left = onEdt(() -> new Panel(null));
        Panel right = onEdt(() -> new Panel(null));
        ColourViewA v = view(new ColourViewA(RED), new Rectangle(10, 10, 220, 140));
        onEdt(() -> {
            left.setBounds(10, 10, 300, 300);
            right.setBounds(320, 10, 300, 300);
            left.setBackground(new Color(BACKGROUND));
            right.setBackground(new Color(BACKGROUND));
            f.add(left);
            f.add(right);
            left.add(v);
        });
        show(f);
        assertShows(v, RED);
        Rectangle first = onScreen(v);

        onEdt(() -> {
            left.remove(v);
            right.add(v);
        });
        assertShows(v, RED);
        assertNotEquals(first, onScreen(v));
        assertTrue(eventually(() -> differs(first, BACKGROUND, null) == null, Screen.HANG_MILLIS));
        assertEquals(1, v.detachedCount(v.view()), "taken out of the old parent once");
    }

    @Test
    void aComponentWithoutAViewStaysEmptyAndSaysSoOnce() {
        PrintStream original = System.err;
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        System.setErr(new PrintStream(err, true, StandardCharsets.UTF_8));
        try {
            Frame f = frame(400, 300);
            ColourViewA none = new ColourViewA(RED) {
                private static final long serialVersionUID = 1L;

                @Override
                protected long createNativeView() {
                    return 0;
                }
            };
            onEdt(() -> {
                none.setBounds(20, 20, 200, 100);
                f.add(none);
            });
            none.sendMessage(1, 1);
            show(f);
            onEdt(() -> {
                f.remove(none);
                f.add(none);  // a new peer: no second attempt, no second line
            });
            none.sendMessage(2, 2);
            onEdt(() -> {});  // behind the connection queued by addNotify
            Screen.sleep(300);
            onEdt(() -> {});
        } finally {
            System.setErr(original);
        }
        String text = err.toString(StandardCharsets.UTF_8);
        assertEquals(1, text.split("no native view", -1).length - 1, text);
    }
}
