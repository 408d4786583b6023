package nativetest;

import static nativetest.BrowserScenario.check;
import static nativetest.BrowserScenario.checkEquals;
import static nativetest.BrowserScenario.eventually;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** New windows, views made and released, and the end of the process. */
final class BrowserWindowScenarios {
    private BrowserWindowScenarios() {}

    /** Sleeps until `offsetMs` into the next calendar second. */
    static long nextSecond(int offsetMs) {
        long now = System.currentTimeMillis();
        Browsing.sleep(1000 - now % 1000 + offsetMs);
        return System.currentTimeMillis() / 1000;
    }

    static void newWindows(WebServer server, Browsing browsing) {
        String page = "<html><body style='margin:0'>"
            + "<a href='/w-blank' target=_blank style='display:block;height:150px;background:#c03030'>blank</a>"
            + "<a href='#' onclick=\"window.open('/w-js');return false\" style='display:block;height:150px;background:#3030c0'>js</a>"
            + "</body></html>";
        server.page("/opener", page);
        server.page("/open-on-load", "<html><script>onload=()=>window.open('/w-early')</script></html>");
        for (String p : List.of("/w-blank", "/w-js", "/w-early", "/w-none")) server.page(p, "<html>" + p + "</html>");
        List<Pagelet> opened = Collections.synchronizedList(new ArrayList<>());
        List<String> threads = Collections.synchronizedList(new ArrayList<>());
        List<Long> seconds = Collections.synchronizedList(new ArrayList<>());
        browsing.newWindow = view -> {
            threads.add(Thread.currentThread().getName());
            seconds.add(System.currentTimeMillis() / 1000);
            Pagelet made = new Pagelet(browsing);
            long handle = made.createNSViewLong();  // on the main thread: made at once
            opened.add(made);
            browsing.showLater(made, 500, 40 * opened.size());
            return handle;
        };
        Pagelet view = browsing.open(0, 0);
        browsing.load(view, server.url("/opener"), null);

        // A view's own creation second: its page's window.open is refused.
        for (int attempt = 0;; attempt++) {
            long second = nextSecond(0);
            Pagelet fresh = new Pagelet(browsing);
            fresh.createNSViewLong();
            browsing.show(fresh, 0, 400);
            int since = browsing.mark();
            fresh.navigate(server.url("/open-on-load"), null);
            browsing.await(fresh, Pagelet.NAV_LOADED, since);
            boolean sameSecond = System.currentTimeMillis() / 1000 == second;
            Browsing.sleep(300);
            if (sameSecond) {
                checkEquals(0, opened.size(), "no new window in the second the view was made");
                checkEquals(0L, server.count("/w-early"), "the refused window's page was not fetched");
                break;
            }
            check(attempt < 10, "the page never loaded within its view's first second");
            fresh.release();
            opened.clear();
            seconds.clear();
        }

        // One window per calendar second: target=_blank opens, a second request then is refused.
        for (int attempt = 0;; attempt++) {
            long second = nextSecond(100);
            int since = browsing.mark();
            Browsing.click(view, 60, 75, 1);
            eventually(() -> opened.size() == 1, "the target=_blank click asked for a window");
            Browsing.click(view, 60, 225, 1);
            Browsing.sleep(200);
            boolean sameSecond = System.currentTimeMillis() / 1000 == second && seconds.get(0) == second;
            if (sameSecond) {
                checkEquals(1, opened.size(), "a second window in the same second is refused");
                Pagelet first = opened.get(0);
                Browsing.Message handle = browsing.await(view, Pagelet.NAV_NEW_WINDOW, since);
                eventually(() -> first.handle() != 0, "the new view's handle");
                checkEquals(String.valueOf(first.handle()), handle.text(), "message 3 carries the new handle");
                Browsing.Message loaded = browsing.await(first, Pagelet.NAV_LOADED, since);
                checkEquals(server.url("/w-blank"), loaded.text(), "the new view loads the requested page");
                break;
            }
            check(attempt < 10, "the two clicks never fell into one second");
            Browsing.sleep(1200);
            opened.clear();
            seconds.clear();
        }

        // The next second: window.open opens one.
        nextSecond(100);
        int since = browsing.mark();
        Browsing.click(view, 60, 225, 1);
        eventually(() -> opened.size() == 2, "window.open in the next second asked for a window");
        Browsing.Message loaded = browsing.await(opened.get(1), Pagelet.NAV_LOADED, since);
        checkEquals(server.url("/w-js"), loaded.text(), "the window.open view loads its page");
        checkEquals(String.valueOf(opened.get(1).handle()), browsing.await(view, Pagelet.NAV_NEW_WINDOW, since).text(),
            "message 3 for window.open");
        check(threads.stream().allMatch("Main thread"::equals), "createNewWindow runs on the main thread: " + threads);

        // The host makes no view: nothing opens.
        browsing.newWindow = v -> {
            seconds.add(System.currentTimeMillis() / 1000);
            return 0L;
        };
        nextSecond(100);
        int before = seconds.size();
        since = browsing.mark();
        Browsing.click(view, 60, 225, 1);
        eventually(() -> seconds.size() == before + 1, "createNewWindow was asked");
        Browsing.sleep(500);
        check(BrowserScenario.texts(browsing.messages(view, since), Pagelet.NAV_NEW_WINDOW).isEmpty(), "no message 3");
        checkEquals(0L, server.count("/w-none"), "nothing loaded");
        List<Pagelet> all = new ArrayList<>(opened);
        all.add(view);
        browsing.closeAll(all.toArray(new Pagelet[0]));
    }

    static void lifecycle(WebServer server, Browsing browsing) throws Exception {
        server.page("/p", "<html>p</html>");
        // Two views for one Java object, each with its own reference.
        Pagelet owner = new Pagelet(browsing);
        Method create = Pagelet.class.getDeclaredMethod("createNSViewLongImpl");
        Method release = Pagelet.class.getDeclaredMethod("releaseNSView", long.class);
        Method url = Pagelet.class.getDeclaredMethod("getURL", long.class);
        for (Method m : List.of(create, release, url)) m.setAccessible(true);
        long first = (long) create.invoke(owner);
        long second = (long) create.invoke(owner);
        check(first != 0 && second != 0 && first != second, "two views: " + first + " " + second);
        checkEquals(null, url.invoke(owner, first), "no URL before a page");
        checkEquals(null, url.invoke(owner, second), "no URL before a page");
        release.invoke(owner, first);
        release.invoke(owner, second);
        // A released handle names no view: no URL, and a second release does nothing.
        checkEquals(null, url.invoke(owner, first), "a released handle has no URL");
        release.invoke(owner, second);

        Pagelet view = browsing.open(0, 0);
        checkEquals(null, view.getURL(), "getURL before any page");
        browsing.load(view, server.url("/p?x=%41&y=\u00e9"), null);
        checkEquals(server.url("/p?x=%41&y=%C3%A9"), view.getURL(), "getURL after the page loaded");
        browsing.closeAll(view);
        System.out.println("released 3 views");
    }

    static List<ProcessHandle> webKitProcesses() {
        return ProcessHandle.current().descendants()
            .filter(p -> p.info().command().orElse("").contains("WebKit")).toList();
    }

    static void cycles(WebServer server, Browsing browsing) {
        server.page("/cycle", "<html><body style='background:#808020'>cycle</body></html>");
        for (int i = 0; i < 50; i++) {
            Pagelet view = browsing.open(0, 0);
            browsing.load(view, server.url("/cycle?" + i), null);
            browsing.closeAll(view);
        }
        checkEquals(50L, server.count("/cycle"), "every cycle loaded its page");
        // The web process of each view ends with it; the network process stays for the next.
        eventually(() -> webKitProcesses().size() <= 2, "helper processes left: " + webKitProcesses());
        System.out.println("helper processes after the cycles: " + webKitProcesses().size());
    }

    static void exitWithViewsOpen(WebServer server, Browsing browsing) {
        server.page("/open", "<html>open</html>");
        Pagelet a = browsing.open(0, 0);
        Pagelet b = browsing.open(500, 0);
        browsing.load(a, server.url("/open"), null);
        browsing.load(b, server.url("/open"), null);
        List<ProcessHandle> helpers = webKitProcesses();
        check(!helpers.isEmpty(), "the views run helper processes");
        StringBuilder pids = new StringBuilder("HELPERS");
        for (ProcessHandle p : helpers) pids.append(' ').append(p.pid());
        System.out.println(pids);
        // main ends the process with both views open
    }
}
