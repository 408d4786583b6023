package nativetest;

import static nativetest.BrowserScenario.check;
import static nativetest.BrowserScenario.checkEquals;
import static nativetest.BrowserScenario.texts;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.util.List;
import java.util.Set;

/** Load messages, progress, history moves, bridge numbers, dialogs and the context menu. */
final class BrowserLoadScenarios {
    private BrowserLoadScenarios() {}

    static void loads(WebServer server, Browsing browsing) {
        server.page("/framed", "<html><body><iframe src='/inner'></iframe><iframe src='/inner?2'></iframe></body></html>");
        server.page("/inner", "<html>inner</html>");
        Pagelet view = browsing.open(0, 0);

        int since = browsing.mark();
        BrowserScenario.send(view, Pagelet.MSG_GO_BACK);
        checkEquals(null, browsing.await(view, Pagelet.NAV_LOADED, since).text(), "back with no history: message 0, no URL");

        since = browsing.mark();
        int decisions = browsing.decisionMark();
        browsing.load(view, server.url("/framed"), null);
        Browsing.sleep(800);
        List<Browsing.Message> framed = browsing.messages(view, since);
        int askedFramed = browsing.awaitDecision(server.url("/framed")::equals, decisions).seq();
        checkEquals(List.of(), progressBetween(framed, -1, askedFramed), "progress before the host was asked");
        checkEquals(List.of(server.url("/framed")), texts(framed, Pagelet.NAV_LOADED), "one message 0 for a page with frames");
        checkEquals(2L, server.count("/inner"), "both frames loaded");
        List<String> progress = texts(framed, Pagelet.NAV_PROGRESS);
        check(progress.size() >= 3, "progress: " + progress);
        checkEquals("0.0", progress.get(0), "progress starts");
        checkEquals("1.0", progress.get(progress.size() - 1), "progress ends");
        double last = 0;
        for (String estimate : progress.subList(1, progress.size() - 1)) {
            check(estimate.matches("[01]\\.\\d{6}"), "an estimate with six decimals: " + estimate);
            double value = Double.parseDouble(estimate);
            check(value >= last && value <= 1.0, "estimates grow: " + progress);
            last = value;
        }

        since = browsing.mark();
        browsing.load(view, server.url("/missing"), null);
        Browsing.sleep(300);
        check(texts(browsing.messages(view, since), Pagelet.NAV_FAILED).isEmpty(), "a 404 is no failure");

        since = browsing.mark();
        String unreachable = "http://127.0.0.1:" + WebServer.closedPort() + "/nothing";
        view.navigate(unreachable, null);
        Browsing.Message failed = browsing.await(view, Pagelet.NAV_FAILED, since);
        Browsing.sleep(500);
        check(texts(browsing.messages(view, since), Pagelet.NAV_LOADED).isEmpty(), "a failed load sends no message 0");
        final int afterFailure = since;

        // Back: message 0 at once with the URL of the moment, again when the page has loaded.
        since = browsing.mark();
        decisions = browsing.decisionMark();
        BrowserScenario.send(view, Pagelet.MSG_GO_BACK);
        final int afterBack = since;
        int askedBack = browsing.awaitDecision(server.url("/framed")::equals, decisions).seq();
        checkEquals(List.of("1.0"), progressBetween(browsing.messages(view, afterFailure), failed.seq(), askedBack),
            "a failed load's progress ends once, and nothing follows it");
        // once right after the request, once more when the page has loaded
        BrowserScenario.eventually(() -> texts(browsing.messages(view, afterBack), Pagelet.NAV_LOADED).stream()
            .filter(server.url("/framed")::equals).count() == 2, "back to the framed page");
        since = browsing.mark();
        BrowserScenario.send(view, Pagelet.MSG_GO_FORWARD);
        final int afterForward = since;
        BrowserScenario.eventually(() -> texts(browsing.messages(view, afterForward), Pagelet.NAV_LOADED).stream()
            .filter(server.url("/missing")::equals).count() == 2, "forward to the missing page");

        since = browsing.mark();
        long before = server.count("/missing");
        BrowserScenario.send(view, Pagelet.MSG_RELOAD);
        browsing.await(view, Pagelet.NAV_LOADED, since);
        checkEquals(before + 1, server.count("/missing"), "reload fetched the page again");

        // Stop: the slow page never finishes; the cancelled load is a failure.
        server.slow("/slow", 3000, "<html>slow</html>");
        since = browsing.mark();
        view.navigate(server.url("/slow"), null);
        browsing.awaitDecision(server.url("/slow")::equals, 0);
        BrowserScenario.send(view, Pagelet.MSG_STOP_LOADING);
        Browsing.Message stopped = browsing.await(view, Pagelet.NAV_FAILED, since);
        Browsing.sleep(3500);
        check(texts(browsing.messages(view, since), Pagelet.NAV_LOADED).isEmpty(), "a stopped load never finishes");
        decisions = browsing.decisionMark();
        browsing.load(view, server.url("/inner?after-stop"), null);
        int askedNext = browsing.awaitDecision(server.url("/inner?after-stop")::equals, decisions).seq();
        checkEquals(List.of("1.0"), progressBetween(browsing.messages(view, since), stopped.seq(), askedNext),
            "a stopped load's progress ends once, and nothing follows it");


        view.sendMessage(9, null);
        view.sendMessage(-1, null);
        BrowserScenario.send(view, Pagelet.MSG_CLOSE_VIEW);
        before = server.requests().size();
        view.navigate(server.url("/inner"), null);
        Browsing.sleep(700);
        checkEquals(before, (long) server.requests().size(), "a closed view loads nothing");

        // A view with no page: message 1 and getURL say null.
        Pagelet fresh = browsing.open(500, 0);
        since = browsing.mark();
        fresh.navigate(unreachable, null);
        checkEquals(null, browsing.await(fresh, Pagelet.NAV_FAILED, since).text(), "message 1 with no page");
        checkEquals(null, fresh.getURL(), "getURL with no page");
        browsing.closeAll(view, fresh);
    }

    /** The progress texts among the messages after one sequence number and before another. */
    static List<String> progressBetween(List<Browsing.Message> messages, int afterSeq, int beforeSeq) {
        return messages.stream().filter(m -> m.id() == Pagelet.NAV_PROGRESS && m.seq() > afterSeq && m.seq() < beforeSeq)
            .map(Browsing.Message::text).toList();
    }

    /** Presses keys in the dialog the page opens, and waits for where the page goes next. */
    static String answer(WebServer server, Browsing browsing, Pagelet view, String page, String... keys) {
        Set<String> before = Browsing.visibleWindows();
        int decisions = browsing.decisionMark();
        view.navigate(server.url(page), null);
        String dialog = Browsing.newWindow(before, Browsing.TIMEOUT_MS);
        check(dialog != null, "a dialog appeared for " + page);
        // Keys sent before a busy machine has the dialog ready go elsewhere, and the dialog
        // stays: then they are sent again, until the page goes on or only a hang is left.
        long end = System.currentTimeMillis() + Browsing.TIMEOUT_MS;
        for (;;) {
            if (Browsing.visibleWindows().contains(dialog)) {
                try {
                    Browsing.xdotool("windowfocus", "--sync", dialog);
                    for (String key : keys) Browsing.xdotool("key", key);
                } catch (AssertionError gone) {
                    // the dialog closed meanwhile: the answer is on its way
                }
            }
            long heard = System.currentTimeMillis() + 3000;
            do {
                Browsing.Decision answered = browsing.findDecision(url -> url.contains("/answer"), decisions);
                if (answered != null) return answered.url();
                Browsing.sleep(50);
            } while (System.currentTimeMillis() < heard && Browsing.visibleWindows().contains(dialog));
            if (!Browsing.visibleWindows().contains(dialog))
                return browsing.awaitDecision(url -> url.contains("/answer"), decisions).url();
            check(System.currentTimeMillis() < end, "the dialog for " + page + " never took the keys");
        }
    }

    static void dialogsAndMenu(WebServer server, Browsing browsing) {
        server.page("/alert", "<html><script>onload=()=>{alert('50% off %d %@');location.href='/answer?alerted'}</script></html>");
        server.page("/confirm", "<html><script>onload=()=>{location.href='/answer?'+confirm('Go on? 100%')}</script></html>");
        server.page("/answer", "<html>answer</html>");
        server.page("/menu", "<html><body style='margin:0;background:#e0e040;height:100%'></body></html>");
        Pagelet view = browsing.open(0, 0);
        checkEquals(server.url("/answer?alerted"), answer(server, browsing, view, "/alert", "Return"), "the alert was dismissed");
        checkEquals(server.url("/answer?true"), answer(server, browsing, view, "/confirm", "Return"), "confirm's default button");
        checkEquals(server.url("/answer?false"), answer(server, browsing, view, "/confirm", "shift+Tab", "space"), "confirm's Cancel");

        browsing.load(view, server.url("/menu"), null);
        checkEquals(true, menuOpens(view), "the context menu opens");
        BrowserScenario.send(view, Pagelet.MSG_DISABLE_CONTEXT_MENU);
        checkEquals(false, menuOpens(view), "no context menu once disabled");
        BrowserScenario.send(view, Pagelet.MSG_ENABLE_CONTEXT_MENU);
        checkEquals(true, menuOpens(view), "the context menu is back once enabled");
        browsing.closeAll(view);
    }

    static boolean menuOpens(Pagelet view) {
        Browsing.sleep(300);
        Set<String> before = Browsing.visibleWindows();
        Browsing.click(view, 200, 150, 3);
        boolean opened = Browsing.newWindow(before, 1500) != null;
        if (opened) {
            Browsing.xdotool("key", "Escape");
            Browsing.sleep(300);
        }
        return opened;
    }
}
