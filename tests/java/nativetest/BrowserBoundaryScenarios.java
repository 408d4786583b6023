package nativetest;

import static nativetest.BrowserScenario.check;
import static nativetest.BrowserScenario.checkEquals;
import static nativetest.BrowserScenario.eventually;
import static nativetest.BrowserScenario.texts;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.awt.EventQueue;
import java.awt.Graphics;
import java.awt.image.BufferedImage;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Predicate;
import javax.swing.JButton;
import javax.swing.UIManager;

/**
 * Where the browser meets its host, in child JVMs: a host that throws from every callback,
 * messages the host sends from inside its callbacks, and views released inside each of
 * their callbacks.
 */
final class BrowserBoundaryScenarios {
    /** A page that is one link to a new window; a click anywhere asks for it. */
    static final String OPENER = "<html style='height:100%'><body style='margin:0;height:100%'>"
        + "<a href='/w' target=_blank style='display:block;height:100%;background:#c03030'>open</a></body></html>";
    /** A page with frames: its load has progress estimates between "0.0" and "1.0". */
    static final String FRAMED = "<html><body><iframe src='/inner'></iframe><iframe src='/inner?2'></iframe></body></html>";

    private BrowserBoundaryScenarios() {}

    static void servePages(WebServer server) {
        server.page("/page", "<html>page</html>");
        server.page("/framed", FRAMED);
        server.page("/inner", "<html>inner</html>");
        server.page("/opener", OPENER);
        server.page("/w", "<html>w</html>");
        server.page("/asked", "<html>asked</html>");
    }

    /** The path and query of one of the server's URLs. */
    static String path(WebServer server, String url) {
        return url == null ? null : url.substring(server.url("").length());
    }

    private static final AtomicInteger clicks = new AtomicInteger();

    /** Opens a window from the view's page: waits for a second after the view's own, then clicks the link. */
    static void clickForWindow(Pagelet view, long madeInSecond) {
        eventually(() -> System.currentTimeMillis() / 1000 > madeInSecond, "the second after the view was made");
        // Never where the pointer is already: xdotool would wait for a move that never comes.
        Browsing.click(view, 100 + clicks.getAndIncrement() % 2 * 20, 100, 1);
    }

    /** A new view made and shown as the host does for a page's window, on the main thread. */
    static long newShownView(Browsing browsing, List<Pagelet> made) {
        Pagelet view = new Pagelet(browsing);
        long handle = view.createNSViewLong();  // on the main thread: made at once
        made.add(view);
        browsing.showLater(view, 500, 40);
        return handle;
    }

    // ---- a host that throws ----

    /** A view whose bridge-parameter method throws for navigations to /param-throws. */
    static final class ThrowingParameters extends Pagelet {
        private static final long serialVersionUID = 1L;

        ThrowingParameters(Host host) {
            super(host);
        }

        @Override
        public String getBridgeMessageParamAsString(Object message, int index) {
            String url = ((String[]) message)[0];
            if (url.endsWith("/param-throws")) throw ThrowingListenerScenario.broke("bridge parameter");
            return super.getBridgeMessageParamAsString(message, index);
        }
    }

    /**
     * For ThrowingListenerScenario: the navigation messages of one load, canNavigateToUrl,
     * createNewWindow and the bridge parameters throw in turn; after each, the next
     * navigation's URL must be read and reported right. One line per callback.
     */
    static void throwingHost() {
        try (WebServer server = new WebServer()) {
            throwingHost(server);
        } catch (Throwable failure) {
            failure.printStackTrace();
            System.exit(1);  // open Frames would keep the JVM alive
        }
    }

    private static void throwingHost(WebServer server) {
        servePages(server);
        Browsing browsing = new Browsing();
        Pagelet view = new ThrowingParameters(browsing);
        browsing.show(view, 0, 0);
        long madeInSecond = System.currentTimeMillis() / 1000;
        AtomicInteger thrown = ThrowingListenerScenario.thrown;

        AtomicBoolean throwing = new AtomicBoolean(true);
        browsing.afterMessage = (v, m) -> {
            if (throwing.get()) throw ThrowingListenerScenario.broke("navigation message");
        };
        int since = browsing.mark();
        browsing.load(view, server.url("/framed"), null);
        // Message 0 is the load's last; each one threw once.
        eventually(() -> thrown.get() == browsing.messages(view, since).size(), "every message threw");
        throwing.set(false);
        check(thrown.get() >= 3, "progress and message 0 threw: " + thrown.get());
        System.out.println("navigation messages threw, next loaded "
            + nextLoad(server, browsing, view, "/page?after-messages"));

        browsing.allow = url -> {
            if (url.endsWith("/asked")) throw ThrowingListenerScenario.broke("can navigate");
            return true;
        };
        int decisions = browsing.decisionMark();
        view.navigate(server.url("/asked"), null);
        browsing.awaitDecision(server.url("/asked")::equals, decisions);
        String next = nextLoad(server, browsing, view, "/page?after-can-navigate");
        System.out.println("can navigate threw, the page fetched " + server.count("/asked") + " times, next loaded " + next);

        browsing.load(view, server.url("/opener"), null);
        int asked = thrown.get();
        int sinceWindow = browsing.mark();
        browsing.newWindow = v -> {
            throw ThrowingListenerScenario.broke("new window");
        };
        clickForWindow(view, madeInSecond);
        eventually(() -> thrown.get() == asked + 1, "createNewWindow was asked");
        next = nextLoad(server, browsing, view, "/page?after-new-window");
        System.out.println("new window threw, message 3 " + texts(browsing.messages(view, sinceWindow), Pagelet.NAV_NEW_WINDOW)
            + ", the window's page fetched " + server.count("/w") + " times, next loaded " + next);

        int before = thrown.get();
        decisions = browsing.decisionMark();
        view.navigate(server.url("/param-throws"), null);
        // Both parameters threw; the navigation had no URL and asked nothing.
        eventually(() -> thrown.get() == before + 2, "both parameters were read");
        next = nextLoad(server, browsing, view, "/page?after-parameters");
        System.out.println("bridge parameters threw " + (thrown.get() - before) + ", asked "
            + browsing.decisions().subList(decisions, browsing.decisions().size()).stream()
                .map(d -> path(server, d.url())).toList() + ", next loaded " + next);
        browsing.closeAll(view);
    }

    /** Loads the page; the path its message 0 names. */
    static String nextLoad(WebServer server, Browsing browsing, Pagelet view, String page) {
        return path(server, browsing.load(view, server.url(page), null).text());
    }

    // ---- messages sent from inside host callbacks ----

    /**
     * From inside a host callback on the main thread: another thread sends first+1 and
     * first+2 (and has returned), then the callback sends first+3.
     */
    static void sendAround(Pagelet view, int first, List<String> threads) {
        threads.add(Thread.currentThread().getName());
        Thread other = new Thread(() -> {
            view.sendMessage(first + 1, null);
            view.sendMessage(first + 2, null);
        });
        other.start();
        try {
            other.join();
        } catch (InterruptedException e) {
            throw new AssertionError(e);
        }
        view.sendMessage(first + 3, null);
    }

    /** Once, for the first call that passes the test. */
    static <T> Predicate<T> firstOf(Predicate<T> test) {
        AtomicBoolean done = new AtomicBoolean();
        return t -> test.test(t) && done.compareAndSet(false, true);
    }

    /**
     * Each host callback (a navigation message, canNavigateToUrl, createNewWindow) sends
     * messages as sendAround does, with 101, 111 and 121 first; the parent reads their order
     * in the log ("Unknown AWT message: n").
     */
    static void callbackOrder(WebServer server, Browsing browsing) {
        servePages(server);
        Pagelet view = browsing.open(0, 0);
        long madeInSecond = System.currentTimeMillis() / 1000;
        List<String> threads = Collections.synchronizedList(new ArrayList<>());

        Predicate<Browsing.Message> loaded = firstOf(m -> m.view() == view && m.id() == Pagelet.NAV_LOADED);
        browsing.afterMessage = (v, m) -> {
            if (loaded.test(m)) sendAround(view, 100, threads);
        };
        browsing.load(view, server.url("/page?message"), null);
        ChildLog.await("Unknown AWT message: 103$");

        Predicate<String> asked = firstOf(url -> url.endsWith("/asked"));
        browsing.allow = url -> {
            if (asked.test(url)) sendAround(view, 110, threads);
            return true;
        };
        browsing.load(view, server.url("/asked"), null);
        ChildLog.await("Unknown AWT message: 113$");

        browsing.load(view, server.url("/opener"), null);
        browsing.newWindow = v -> {
            sendAround(view, 120, threads);
            return 0L;
        };
        clickForWindow(view, madeInSecond);
        ChildLog.await("Unknown AWT message: 123$");
        System.out.println("sent from " + threads);
        browsing.closeAll(view);
    }

    // ---- GDK's lock while a page's alert is up ----

    /**
     * With AWT's GTK look and feel, whose painting takes the GDK lock the views share: Swing
     * paints a button while a page's alert waits for the user. Prints whether it painted
     * while the alert was up.
     */
    static void paintDuringAlert(WebServer server, Browsing browsing) throws Exception {
        System.setProperty("jdk.gtk.version", "3");
        UIManager.setLookAndFeel("com.sun.java.swing.plaf.gtk.GTKLookAndFeel");
        server.page("/alert", "<html><script>onload=()=>alert('up')</script></html>");
        Pagelet view = browsing.open(0, 0);
        Set<String> before = Browsing.visibleWindows();
        view.navigate(server.url("/alert"), null);
        String alert = Browsing.newWindow(before, Browsing.TIMEOUT_MS);
        check(alert != null, "the alert appeared");
        CountDownLatch painted = new CountDownLatch(1);
        EventQueue.invokeLater(() -> {
            JButton button = new JButton("Swing");
            button.setSize(120, 30);
            BufferedImage image = new BufferedImage(120, 30, BufferedImage.TYPE_INT_ARGB);
            Graphics g = image.getGraphics();
            button.paint(g);
            g.dispose();
            painted.countDown();
        });
        boolean inTime = painted.await(Browsing.TIMEOUT_MS, TimeUnit.MILLISECONDS);
        System.out.println("painted while the alert was up: " + (inTime && Browsing.visibleWindows().contains(alert)));
        Browsing.xdotool("windowfocus", "--sync", alert);
        Browsing.xdotool("key", "Return");
        eventually(() -> !Browsing.visibleWindows().contains(alert), "the alert was dismissed");
        painted.await();  // the event-dispatch thread is free before the Frames go
        browsing.closeAll(view);
    }

    // ---- views released inside their callbacks ----

    static final List<String> RELEASE_ROWS = List.of("progress 0.0", "progress estimate", "progress 1.0",
        "message 0 of a load", "message 0 of back", "message 1", "message 3", "canNavigateToUrl",
        "createNewWindow, the opener", "createNewWindow, the new view");

    /** Releases its view once, from the first callback that asks it to. */
    static final class Releaser {
        final Pagelet view;
        final AtomicReference<String> thread = new AtomicReference<>();
        volatile int mark;  // the host's messages before the release

        Releaser(Pagelet view) {
            this.view = view;
        }

        void release(Browsing browsing) {
            if (!thread.compareAndSet(null, Thread.currentThread().getName())) return;
            mark = browsing.mark();
            view.release();
        }
    }

    /**
     * Each row releases a view from inside one of its callbacks: the view goes (its dealloc
     * line), sends nothing after, and the next view works. A row prints "RELEASED <row> on
     * <thread>"; then the next view's page, and what a view released while it was asked
     * about a page fetched of it.
     */
    static void releaseInCallbacks(WebServer server, Browsing browsing) {
        servePages(server);
        String unreachable = "http://127.0.0.1:" + WebServer.closedPort() + "/nothing";
        for (String row : RELEASE_ROWS) {
            browsing.allow = url -> true;
            browsing.newWindow = v -> 0L;
            browsing.afterMessage = (v, m) -> {};
            Pagelet view = browsing.open(0, 0);
            long madeInSecond = System.currentTimeMillis() / 1000;
            List<Pagelet> made = Collections.synchronizedList(new ArrayList<>());
            AtomicReference<Releaser> released = new AtomicReference<>(new Releaser(view));
            Releaser opener = released.get();
            switch (row) {
                case "progress 0.0" -> releaseAt(browsing, opener, m -> m.id() == Pagelet.NAV_PROGRESS && "0.0".equals(m.text()));
                case "progress estimate" -> releaseAt(browsing, opener,
                    m -> m.id() == Pagelet.NAV_PROGRESS && !"0.0".equals(m.text()) && !"1.0".equals(m.text()));
                case "progress 1.0" -> releaseAt(browsing, opener, m -> m.id() == Pagelet.NAV_PROGRESS && "1.0".equals(m.text()));
                case "message 0 of a load", "message 0 of back" -> releaseAt(browsing, opener, m -> m.id() == Pagelet.NAV_LOADED);
                case "message 1" -> releaseAt(browsing, opener, m -> m.id() == Pagelet.NAV_FAILED);
                case "message 3" -> {
                    releaseAt(browsing, opener, m -> m.id() == Pagelet.NAV_NEW_WINDOW);
                    browsing.newWindow = v -> newShownView(browsing, made);
                }
                case "canNavigateToUrl" -> browsing.allow = url -> {
                    if (url.endsWith("/asked")) opener.release(browsing);
                    return true;
                };
                case "createNewWindow, the opener" -> browsing.newWindow = v -> {
                    opener.release(browsing);
                    return newShownView(browsing, made);
                };
                case "createNewWindow, the new view" -> browsing.newWindow = v -> {
                    long handle = newShownView(browsing, made);
                    Releaser window = new Releaser(made.get(0));
                    released.set(window);
                    window.release(browsing);
                    return handle;  // released already: no window opens
                };
                default -> throw new IllegalArgumentException(row);
            }
            switch (row) {
                case "message 0 of back" -> BrowserScenario.send(view, Pagelet.MSG_GO_BACK);
                case "message 1" -> view.navigate(unreachable, null);
                case "canNavigateToUrl" -> view.navigate(server.url("/asked"), null);
                case "message 3", "createNewWindow, the opener", "createNewWindow, the new view" -> {
                    browsing.load(view, server.url("/opener"), null);
                    clickForWindow(view, madeInSecond);
                }
                default -> view.navigate(server.url("/framed?" + row.replace(' ', '-')), null);
            }
            eventually(() -> released.get().thread.get() != null, "a view was released in " + row);
            ChildLog.await("Dealloc'ed browser instance!$");
            Releaser gone = released.get();
            checkEquals(List.of(), browsing.messages(gone.view, gone.mark), "messages of the released view");
            if (gone != opener) {
                ChildLog.await("Unable to create browser instance$");
                checkEquals(List.of(), texts(browsing.messages(view, 0), Pagelet.NAV_NEW_WINDOW), "no message 3");
            }
            // The row's other views go too.
            browsing.closeAll(view);
            made.forEach(Pagelet::release);
            for (int i = 0; i < made.size(); i++) ChildLog.await("Dealloc'ed browser instance!$");
            System.out.println("RELEASED " + row + " on " + gone.thread.get());
        }
        answerNoView(server, browsing);
        Pagelet next = browsing.open(0, 0);
        System.out.println("next view loaded " + nextLoad(server, browsing, next, "/page?next"));
        // Allowed, but released while the host was asked: the view fetched nothing more.
        System.out.println("released while asked, fetched " + server.count("/asked"));
        browsing.closeAll(next);
    }

    /** createNewWindow answers a number that names no view of the library's. */
    static void answerNoView(WebServer server, Browsing browsing) {
        browsing.allow = url -> true;
        browsing.afterMessage = (v, m) -> {};
        Pagelet view = browsing.open(0, 0);
        long madeInSecond = System.currentTimeMillis() / 1000;
        browsing.newWindow = v -> 0x7e57_0000_1000L;
        browsing.load(view, server.url("/opener"), null);
        clickForWindow(view, madeInSecond);
        ChildLog.await("Unable to create browser instance$");
        System.out.println("a handle of no view: message 3 "
            + texts(browsing.messages(view, 0), Pagelet.NAV_NEW_WINDOW) + ", next loaded "
            + nextLoad(server, browsing, view, "/page?after-no-view"));
        browsing.closeAll(view);
    }

    static void releaseAt(Browsing browsing, Releaser releaser, Predicate<Browsing.Message> when) {
        browsing.afterMessage = (v, m) -> {
            if (v == releaser.view && when.test(m)) releaser.release(browsing);
        };
    }
}
