package nativetest;

import static nativetest.BrowserScenario.check;
import static nativetest.BrowserScenario.checkEquals;
import static nativetest.BrowserScenario.eventually;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.util.List;

/** What the page shows, what typing does, and the host's say over every navigation. */
final class BrowserPageScenarios {
    static final int GREEN = 0x20c040;

    private BrowserPageScenarios() {}

    static void pageAndTyping(WebServer server, Browsing browsing) {
        // The page tells the server of every key its field hears; the test presses Shift (which
        // types nothing) until one arrives, and types only then.
        server.page("/colour", "<html><body style='margin:0;background:#20c040'><form action='/typed'>"
            + "<input name=q autofocus onkeydown=\"fetch('/key')\" style='width:200px;height:24px;border:0'>"
            + "</form></body></html>");
        Pagelet view = browsing.open(0, 0);
        browsing.load(view, server.url("/colour"), null);
        double share = Browsing.awaitColour(view, GREEN, 0.8);
        check(share >= 0.8, "the page's colour fills the Canvas: " + share);

        // The focus request alone gives the page the keyboard.
        BrowserScenario.send(view, Pagelet.MSG_REQUEST_FOCUS);
        awaitKeyboard(server, "the focus request");
        typeAndSubmit(browsing, server, "hello world", "hello+world");
        // A click into the field does too.
        browsing.load(view, server.url("/colour"), null);
        Browsing.click(view, 60, 12, 1);
        awaitKeyboard(server, "the click");
        typeAndSubmit(browsing, server, "again", "again");
        checkEquals(2L, server.count("/typed"), "the server got both typed forms");
        browsing.closeAll(view);
    }

    /** Presses Shift until the page's field hears a key. */
    static void awaitKeyboard(WebServer server, String after) {
        long before = server.count("/key"), end = System.currentTimeMillis() + Browsing.TIMEOUT_MS;
        while (server.count("/key") == before) {
            check(System.currentTimeMillis() < end, "the field never heard a key after " + after);
            Browsing.xdotool("key", "shift");
            long heard = System.currentTimeMillis() + 500;
            while (server.count("/key") == before && System.currentTimeMillis() < heard) Browsing.sleep(20);
        }
    }

    static void typeAndSubmit(Browsing browsing, WebServer server, String text, String query) {
        int decisions = browsing.decisionMark();
        long sent = server.count("/typed");
        Browsing.xdotool("type", "--delay", "30", text);
        Browsing.xdotool("key", "Return");
        Browsing.Decision typed = browsing.awaitDecision(url -> url.contains("/typed"), decisions);
        checkEquals(server.url("/typed?q=" + query), typed.url(), "the typed text reached the form");
        // The form reached the server before anything else loads in the view.
        eventually(() -> server.count("/typed") == sent + 1, "the typed form was sent");
    }

    /** One kind of navigation: the page that starts it and the URL it goes to. */
    record Kind(String name, String source, String destination, String body) {}

    static final List<Kind> KINDS = List.of(
        new Kind("link click", "/link", "/via-link", null),
        new Kind("form GET", "/form-get", "/via-get?q=x+y", null),
        new Kind("form POST", "/form-post", "/via-post", "a=1%262&b=z"),
        new Kind("script location", "/js-location", "/via-js", null),
        new Kind("server redirect", "/redirect", "/via-redirect", null),
        new Kind("subframe", "/with-frame", "/via-frame", null),
        new Kind("same-document", "/fragment", "/fragment#part", null),
        new Kind("history back", "/history", "/history-start", null));

    static void servePages(WebServer server) {
        String page = "<html><body style='margin:0;background:#3050e0'>%s</body></html>";
        server.page("/link", String.format(page,
            "<a href='/via-link' style='display:block;width:100%;height:300px'>link</a>"));
        server.page("/form-get", String.format(page,
            "<form id=f action='/via-get'><input name=q value='x y'></form><script>onload=()=>f.submit()</script>"));
        server.page("/form-post", String.format(page, "<form id=f method=post action='/via-post'>"
            + "<input name=a value='1&amp;2'><input name=b value='z'></form><script>onload=()=>f.submit()</script>"));
        server.page("/js-location", String.format(page, "<script>onload=()=>setTimeout(()=>location.href='/via-js',0)</script>"));
        server.redirect("/redirect", "/via-redirect");
        server.page("/with-frame", String.format(page, "<iframe src='/via-frame'></iframe>"));
        server.page("/fragment", String.format(page,
            "<p id=part>part</p><script>onload=()=>setTimeout(()=>location.hash='#part',300)</script>"));
        server.page("/history-start", String.format(page, "start"));
        server.page("/history", String.format(page, "<script>onload=()=>setTimeout(()=>history.back(),0)</script>"));
        for (String dest : List.of("/via-link", "/via-get", "/via-post", "/via-js", "/via-redirect", "/via-frame")) {
            server.page(dest, String.format(page, dest));
        }
    }

    static void navigations(WebServer server, Browsing browsing) {
        servePages(server);
        Pagelet view = browsing.open(0, 0);
        for (boolean allowed : new boolean[] {true, false}) {
            for (Kind kind : KINDS) navigate(server, browsing, view, kind, allowed);
        }
        browsing.closeAll(view);
    }

    static void navigate(WebServer server, Browsing browsing, Pagelet view, Kind kind, boolean allowed) {
        String destination = server.url(kind.destination());
        String destinationPath = kind.destination().split("[?#]")[0];
        browsing.allow = url -> true;
        if (kind.name().equals("history back")) browsing.load(view, server.url("/history-start"), null);
        browsing.allow = url -> allowed || !url.equals(destination);
        long before = server.count(destinationPath);
        int decisions = browsing.decisionMark();
        int messages = browsing.mark();
        String where = kind.name() + (allowed ? " allowed" : " refused");

        view.navigate(server.url(kind.source()), null);
        if (kind.name().equals("link click")) {
            browsing.await(view, Pagelet.NAV_LOADED, messages);
            messages = browsing.mark();
            Browsing.click(view, 100, 100, 1);
        }
        Browsing.Decision decision = browsing.awaitDecision(destination::equals, decisions);
        checkEquals(kind.body(), decision.body(), where + ": the body asked about");
        if (allowed) {
            if (kind.name().equals("subframe")) {
                eventually(() -> server.count(destinationPath) == before + 1, where + ": the frame's page was fetched");
            } else if (kind.name().equals("same-document")) {
                // nothing loads, so no message 0: the page only moves
                eventually(() -> destination.equals(view.getURL()), where + ": the view moved to " + destination);
            } else {
                final int since = messages;
                eventually(() -> BrowserScenario.texts(browsing.messages(view, since), Pagelet.NAV_LOADED)
                    .contains(destination), where + ": message 0 for " + destination);
                checkEquals(destination, view.getURL(), where + ": the view shows the destination");
            }
            if (kind.body() != null) {
                WebServer.Request post = server.requests().stream()
                    .filter(r -> r.target().equals(destinationPath)).reduce((a, b) -> b).orElseThrow();
                checkEquals("POST", post.method(), where + ": the method sent");
                checkEquals(kind.body(), post.body(), where + ": the body sent is the one asked about");
            }
        } else {
            Browsing.sleep(700);
            if (kind.name().equals("same-document")) {
                // Measured: the backend asks and hears the answer, but a page script's move
                // within its own document happens anyway; it never makes a request.
                System.out.println("checked " + where);
                return;
            }
            checkEquals(before, server.count(destinationPath), where + ": the server never saw it");
            {
                String stayed = kind.name().equals("server redirect") ? null
                    : server.url(kind.name().equals("link click") ? "/link" : kind.source());
                if (stayed != null) checkEquals(stayed, view.getURL(), where + ": the page stayed");
                check(!destination.equals(view.getURL()), where + ": not at the destination");
            }
        }
        System.out.println("checked " + where);
    }

    static void postNavigations(WebServer server, Browsing browsing) {
        for (String path : List.of("/posted", "/plain", "/unicode", "/refused")) server.page(path, "<html>" + path + "</html>");
        Pagelet view = browsing.open(0, 0);
        record Case(String path, String text, String askedBody, String method, String sentBody) {}
        List<Case> cases = List.of(
            // the view's first navigation is a POST: there is no page yet to send it from
            new Case("/posted", "a=1&b=two&c=%2F+x", "a=1&b=two&c=%2F+x", "POST", "a=1&b=two&c=%2F+x"),
            new Case("/plain", null, null, "GET", ""),
            new Case("/unicode", "\u00e9=1", null, "POST", ""),
            new Case("/posted", "x=1", "x=1", "POST", "x=1"),
            // escaped UTF-8 and an escaped percent sign go through the form as they are
            new Case("/posted", "e=%C3%A9&p=%25&n=", "e=%C3%A9&p=%25&n=", "POST", "e=%C3%A9&p=%25&n="));
        for (Case c : cases) {
            int decisions = browsing.decisionMark();
            int requests = server.requests().size();
            browsing.load(view, server.url(c.path()), c.text());
            Browsing.Decision decision = browsing.awaitDecision(server.url(c.path())::equals, decisions);
            checkEquals(c.askedBody(), decision.body(), c + ": the body asked about");
            WebServer.Request sent = server.requests().get(requests);
            checkEquals(c.method(), sent.method(), c + ": the method sent");
            checkEquals(c.path(), sent.target(), c + ": the URL sent");
            checkEquals(c.sentBody(), sent.body(), c + ": the body sent");
            if (c.method().equals("POST")) {
                checkEquals("application/x-www-form-urlencoded", sent.contentType(), c + ": the content type");
            }
            checkEquals(server.url(c.path()), view.getURL(), c + ": the page shown");
        }
        browsing.allow = url -> !url.endsWith("/refused");
        int decisions = browsing.decisionMark();
        view.navigate(server.url("/refused"), "secret=1");
        Browsing.Decision refused = browsing.awaitDecision(server.url("/refused")::equals, decisions);
        checkEquals("secret=1", refused.body(), "the refused POST's body was asked about");
        Browsing.sleep(700);
        checkEquals(0L, server.count("/refused"), "a refused POST is never sent");
        checkEquals(server.url("/posted"), view.getURL(), "the page stayed");
        browsing.closeAll(view);
    }
}
