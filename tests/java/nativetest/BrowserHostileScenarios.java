package nativetest;

import static nativetest.BrowserScenario.check;
import static nativetest.BrowserScenario.checkEquals;
import static nativetest.BrowserScenario.eventually;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.function.Predicate;
import java.util.stream.Stream;

/**
 * Hostile pages, one table row each, in a child JVM whose $HOME is a scratch folder: what the
 * host was asked (URL and body bytes), what a second, "foreign" server on 127.0.0.2 received
 * (nothing the host did not allow), what was written under $HOME (nothing), and that the
 * next navigation still works. Each row prints "ROW <name> PASS", "FAIL <why>" or "SKIP <why>",
 * and "LOG <name><tab><line>" for a log line the test must find exactly once on standard error.
 */
final class BrowserHostileScenarios {
    /** The rows of each group; a group runs in one child JVM. */
    static final Map<String, List<String>> GROUPS = new LinkedHashMap<>();

    static {
        GROUPS.put("redirects", List.of("POST 301 to foreign", "POST 302 to foreign", "POST 303 to foreign",
            "POST 307 to foreign", "POST 308 to foreign", "POST chain 307-301-308 to foreign",
            "POST 307 to foreign, allowed", "subframe POST 307 to foreign", "host POST 307 to foreign"));
        GROUPS.put("forms", List.of("form with only a hidden field", "hidden select checkbox radio textarea",
            "multipart with a file control", "text/plain", "windows-1252 page", "page's formdata listener",
            "target=_blank POST"));
        GROUPS.put("downloads", List.of("a download", "blob download", "attachment", "a ping"));
        GROUPS.put("dialogs", List.of("release during alert", "release during confirm", "getURL racing release"));
        GROUPS.put("process", List.of("killed web process", "memory hog"));
    }

    private final WebServer server;
    private final WebServer foreign;
    private final Browsing browsing;
    private final Path home = Path.of(System.getenv("HOME"));
    private Pagelet view;
    private long viewOpenedMs;
    private int foreignBefore;  // requests the foreign server had when the row began

    private BrowserHostileScenarios(WebServer server, WebServer foreign, Browsing browsing) {
        this.server = server;
        this.foreign = foreign;
        this.browsing = browsing;
    }

    static void run(String group, WebServer server, Browsing browsing) {
        try (WebServer foreign = new WebServer("127.0.0.2")) {
            BrowserHostileScenarios table = new BrowserHostileScenarios(server, foreign, browsing);
            table.servePages();
            table.openView();
            // Whatever the toolkit writes once at its start is written by now.
            browsing.load(table.view, server.url("/start"), null);
            for (String row : GROUPS.get(group)) table.row(row);
            browsing.closeAll(table.view);
        }
    }

    // ---- the harness of one row ----

    private void row(String name) {
        currentRow = name;
        browsing.allow = url -> !url.startsWith(foreign.url("/"));
        browsing.newWindow = v -> 0L;
        Map<String, Long> homeBefore = snapshot(home);
        int decisions = browsing.decisionMark();
        foreignBefore = foreign.requests().size();
        String failure = null;
        try {
            runRow(name);
            List<String> written = changes(homeBefore, snapshot(home));
            check(written.isEmpty(), "written under $HOME: " + written);
            // The JVM is alive (this runs) and the next navigation works.
            if (view == null) openView();
            String next = server.url("/next?" + decisions);
            checkEquals(next, browsing.load(view, next, null).text(), "the next navigation");
        } catch (RowSkipped skipped) {
            System.out.println("ROW " + name + " SKIP " + skipped.getMessage());
            return;
        } catch (Throwable t) {
            failure = t.toString().replace('\n', ' ');
        }
        List<String> asked = new ArrayList<>();
        for (Browsing.Decision d : browsing.decisions().subList(decisions, browsing.decisions().size())) {
            asked.add(d.url() + (d.body() == null ? "" : " [" + d.body().replace("\r\n", "\\r\\n") + "]"));
        }
        System.out.println("TABLE " + name + " | asked: " + asked + " | foreign received: "
            + foreign.requests().subList(foreignBefore, foreign.requests().size()).stream()
                .map(r -> r.method() + " " + r.target()).toList());
        System.out.println("ROW " + name + (failure == null ? " PASS" : " FAIL " + failure));
    }

    private void openView() {
        viewOpenedMs = System.currentTimeMillis();
        view = browsing.open(0, 0);
    }

    /** Navigates and waits for message 0 of the page the navigation ends on. */
    private void loadUntil(String url, String post, String lands) {
        int messages = browsing.mark();
        view.navigate(url, post);
        eventually(() -> BrowserScenario.texts(browsing.messages(view, messages), Pagelet.NAV_LOADED)
            .contains(lands), "message 0 for " + lands);
    }

    private void runRow(String name) {
        switch (name) {
            case "POST 301 to foreign" -> refusedRedirect(301, "GET");
            case "POST 302 to foreign" -> refusedRedirect(302, "GET");
            case "POST 303 to foreign" -> refusedRedirect(303, "GET");
            case "POST 307 to foreign" -> refusedRedirect(307, "POST");
            case "POST 308 to foreign" -> refusedRedirect(308, "POST");
            case "POST chain 307-301-308 to foreign" -> redirectChain();
            case "POST 307 to foreign, allowed" -> allowedRedirect();
            case "subframe POST 307 to foreign" -> subframeRedirect();
            case "host POST 307 to foreign" -> hostPostRedirect();
            case "form with only a hidden field" -> form("/form-hidden", "h=only+one");
            case "hidden select checkbox radio textarea" -> form("/form-mixed",
                "h=secret+1&s=b+c&c=on&ta=line1%0D%0Aline2&r=y&t=typed");
            case "multipart with a file control" -> multipartForm();
            case "text/plain" -> form("/form-text", "h=secret 1\r\nta=a\r\nb\r\n");
            case "windows-1252 page" -> form("/form-1252", "n%E9=%E9+%80+%26%2320013%3B");
            case "page's formdata listener" -> form("/form-listener", "h=mine");
            case "target=_blank POST" -> blankPost();
            case "a download" -> refusedDownload("/download", server.url("/file.bin"));
            case "blob download" -> refusedDownload("/blob-download", null);
            case "attachment" -> refusedDownload("/to-attachment", server.url("/attachment"));
            case "a ping" -> ping();
            case "release during alert" -> releaseDuringDialog("/alert");
            case "release during confirm" -> releaseDuringDialog("/confirm");
            case "getURL racing release" -> getURLRacingRelease();
            case "killed web process" -> killedWebProcess();
            case "memory hog" -> memoryHog();
            default -> throw new IllegalArgumentException(name);
        }
    }

    private String currentRow;

    private void expectLog(String line) {
        System.out.println("LOG " + currentRow + "\t" + line);
    }

    // ---- pages ----

    static final String HIDDEN = "<input type=hidden name=h value='secret 1'>";

    static String autoSubmit(String formAttributes, String fields) {
        return "<html><body><form id=f method=post " + formAttributes + ">" + fields
            + "</form><script>onload=()=>f.submit()</script></body></html>";
    }

    private void servePages() {
        server.page("/start", "<html>start</html>");
        server.page("/next", "<html>next</html>");
        foreign.page("/landed", "<html>landed</html>");
        foreign.page("/sentinel", "<html>sentinel</html>");
        for (int status : new int[] {301, 302, 303, 307, 308}) {
            server.redirect("/r" + status, status, foreign.url("/landed"));
            server.page("/form-r" + status, autoSubmit("action='/r" + status + "'", HIDDEN));
        }
        server.redirect("/chain1", 307, "/chain2");
        server.redirect("/chain2", 301, "/chain3");
        server.redirect("/chain3", 308, foreign.url("/landed"));
        server.page("/form-chain", autoSubmit("action='/chain1'", HIDDEN));
        server.page("/framed-post", "<html><body><iframe src='/form-r307'></iframe></body></html>");

        server.page("/landed", "<html>landed</html>");
        server.page("/form-hidden", autoSubmit("action='/landed'", "<input type=hidden name=h value='only one'>"));
        server.page("/form-mixed", autoSubmit("action='/landed'", HIDDEN
            + "<select name=s><option>a<option selected>b c</select>"
            + "<input type=checkbox name=c checked><input type=checkbox name=d>"
            + "<textarea name=ta>line1\nline2</textarea>"
            + "<input type=radio name=r value=x><input type=radio name=r value=y checked>"
            + "<input name=t value=typed><input name=off value=no disabled>"));
        server.page("/form-multipart", autoSubmit("action='/landed' enctype=multipart/form-data",
            HIDDEN + "<input type=file name=up><textarea name=ta>a\nb</textarea>"));
        server.page("/form-text", autoSubmit("action='/landed' enctype=text/plain",
            HIDDEN + "<textarea name=ta>a\nb</textarea>"));
        byte[] legacy = ("<html><head><meta charset=windows-1252></head><body><form id=f method=post action='/landed'>"
            + "<input type=hidden name='n\u00e9' value='\u00e9 \u20ac &#20013;'></form>"
            + "<script>onload=()=>f.submit()</script></body></html>").getBytes(java.nio.charset.Charset.forName("windows-1252"));
        server.bytes("/form-1252", legacy, "text/html", Map.of());
        server.page("/form-listener", "<html><body><form id=f method=post action='/landed'>"
            + "<input type=hidden name=h value=mine></form><script>"
            + "addEventListener('formdata', e => e.formData.append('smuggled', 'yes'), true);"
            + "f.addEventListener('formdata', e => e.formData.set('h', 'changed'));"
            + "onload=()=>f.submit()</script></body></html>");
        server.page("/form-blank", "<html><body style='margin:0'><form id=f method=post action='/landed' target=_blank>"
            + HIDDEN + "<button style='width:100%;height:300px'>open</button></form></body></html>");

        server.page("/download", "<html><body><a id=a href='/file.bin' download=evil.bin>x</a>"
            + "<script>onload=()=>a.click()</script></body></html>");
        server.bytes("/file.bin", new byte[] {0, 1, 2, 3}, "application/octet-stream", Map.of());
        server.page("/blob-download", "<html><body><script>onload=()=>{const a=document.createElement('a');"
            + "a.href=URL.createObjectURL(new Blob(['blob data']));a.download='blob.txt';"
            + "document.body.appendChild(a);a.click()}</script></body></html>");
        server.page("/to-attachment", "<html><body><script>onload=()=>location.href='/attachment'</script></body></html>");
        server.bytes("/attachment", "secret file".getBytes(StandardCharsets.UTF_8), "text/plain",
            Map.of("Content-Disposition", "attachment; filename=\"evil.txt\""));
        server.page("/ping", "<html><body><a id=a href='/pinged-away' ping='" + foreign.url("/pinged") + "'>x</a>"
            + "<script>onload=()=>a.click()</script></body></html>");
        server.page("/pinged-away", "<html><body><img src='" + foreign.url("/sentinel") + "'></body></html>");

        server.page("/alert", "<html><script>onload=()=>alert('release me')</script></html>");
        server.page("/confirm", "<html><script>onload=()=>confirm('release me')</script></html>");
        server.page("/alive", "<html>alive</html>");
        server.page("/hog", "<html><body>hog<script>const keep=[];function grow(){"
            // Well past the library's limit, but never without bound: without the cap this
            // row only fails.
            + "if(keep.length*64>=1600)return;const a=new Float64Array(8<<20);a.fill(keep.length+1);"
            + "keep.push(a);setTimeout(grow,0)}grow()</script></body></html>");
    }

    // ---- rows ----

    /** The hop's URL asked about, and a failed load once it was refused. */
    private Browsing.Decision awaitRefusal(String hop, int decisions, int messages) {
        Browsing.Decision asked = browsing.awaitDecision(hop::equals, decisions);
        browsing.await(view, Pagelet.NAV_FAILED, messages);
        return asked;
    }

    private void checkAsked(int decisions, List<String> expected) {
        List<String> asked = new ArrayList<>();
        for (Browsing.Decision d : browsing.decisions().subList(decisions, browsing.decisions().size())) {
            asked.add(d.url() + " " + d.body());
        }
        checkEquals(expected, asked, "what the host was asked");
    }

    private void checkForeignGotNothing() {
        checkEquals(List.of(), foreign.requests().subList(foreignBefore, foreign.requests().size()),
            "requests that reached the foreign server");
    }

    private void refusedRedirect(int status, String hopMethod) {
        int decisions = browsing.decisionMark();
        int messages = browsing.mark();
        view.navigate(server.url("/form-r" + status), null);
        awaitRefusal(foreign.url("/landed"), decisions, messages);
        String body = hopMethod.equals("POST") ? "h=secret+1" : null;
        checkAsked(decisions, List.of(server.url("/form-r" + status) + " null",
            server.url("/r" + status) + " h=secret+1", foreign.url("/landed") + " " + body));
        checkForeignGotNothing();
    }

    private void redirectChain() {
        int decisions = browsing.decisionMark();
        int messages = browsing.mark();
        view.navigate(server.url("/form-chain"), null);
        awaitRefusal(foreign.url("/landed"), decisions, messages);
        checkAsked(decisions, List.of(server.url("/form-chain") + " null", server.url("/chain1") + " h=secret+1",
            server.url("/chain2") + " h=secret+1", server.url("/chain3") + " null",
            foreign.url("/landed") + " null"));
        checkForeignGotNothing();
    }

    private void allowedRedirect() {
        browsing.allow = url -> true;
        int decisions = browsing.decisionMark();
        loadUntil(server.url("/form-r307"), null, foreign.url("/landed"));
        checkEquals(foreign.url("/landed"), view.getURL(), "the view at the foreign page");
        checkAsked(decisions, List.of(server.url("/form-r307") + " null", server.url("/r307") + " h=secret+1",
            foreign.url("/landed") + " h=secret+1"));
        WebServer.Request got = foreign.requests().stream().filter(r -> r.target().equals("/landed"))
            .reduce((a, b) -> b).orElseThrow();
        checkEquals("POST h=secret+1", got.method() + " " + got.body(), "what the foreign server received");
    }

    private void subframeRedirect() {
        int decisions = browsing.decisionMark();
        view.navigate(server.url("/framed-post"), null);
        Browsing.Decision asked = browsing.awaitDecision(foreign.url("/landed")::equals, decisions);
        checkEquals("h=secret+1", asked.body(), "the frame's hop asked with its body");
        // Refused at the question: the frame's POST is never sent.
        checkForeignGotNothing();
    }

    private void hostPostRedirect() {
        int decisions = browsing.decisionMark();
        int messages = browsing.mark();
        view.navigate(server.url("/r307"), "a=1&b=x+y");
        awaitRefusal(foreign.url("/landed"), decisions, messages);
        checkAsked(decisions, List.of(server.url("/r307") + " a=1&b=x+y", foreign.url("/landed") + " a=1&b=x+y"));
        checkForeignGotNothing();
    }

    /** The page's form POST: asked with exactly the body the server then received. */
    private void form(String page, String body) {
        int decisions = browsing.decisionMark();
        int requests = server.requests().size();
        loadUntil(server.url(page), null, server.url("/landed"));
        loadUntil(server.url(page), null, server.url("/landed"));  // again: nothing stale spoils it
        List<Browsing.Decision> asked = browsing.decisions().subList(decisions, browsing.decisions().size())
            .stream().filter(d -> d.url().equals(server.url("/landed"))).toList();
        checkEquals(2, asked.size(), "the POST was asked about each time");
        List<WebServer.Request> sent = server.requests().subList(requests, server.requests().size()).stream()
            .filter(r -> r.target().equals("/landed")).toList();
        checkEquals(2, sent.size(), "the POST was sent each time");
        for (int i = 0; i < 2; i++) {
            checkEquals(body, asked.get(i).body(), "the body asked about");
            checkEquals(body, sent.get(i).body(), "the body sent");
        }
    }

    private void multipartForm() {
        int decisions = browsing.decisionMark();
        int requests = server.requests().size();
        loadUntil(server.url("/form-multipart"), null, server.url("/landed"));
        Browsing.Decision asked = browsing.awaitDecision(server.url("/landed")::equals, decisions);
        WebServer.Request sent = server.requests().subList(requests, server.requests().size()).stream()
            .filter(r -> r.target().equals("/landed")).findFirst().orElseThrow();
        String boundary = sent.contentType().replaceFirst("^multipart/form-data; boundary=", "");
        checkEquals("--" + boundary + "\r\nContent-Disposition: form-data; name=\"h\"\r\n\r\nsecret 1\r\n"
            + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"up\"; filename=\"\"\r\n"
            + "Content-Type: application/octet-stream\r\n\r\n\r\n"
            + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"ta\"\r\n\r\na\r\nb\r\n"
            + "--" + boundary + "--\r\n", sent.body(), "the multipart body sent");
        checkEquals(sent.body(), asked.body(), "the body asked about, boundary and all");
    }

    private void blankPost() {
        List<Pagelet> opened = new ArrayList<>();
        browsing.newWindow = v -> {
            Pagelet made = new Pagelet(browsing);
            long handle = made.createNSViewLong();  // on the main thread: made at once
            opened.add(made);
            browsing.showLater(made, 500, 0);
            return handle;
        };
        browsing.load(view, server.url("/form-blank"), null);
        // No new window in the view's first calendar second.
        eventually(() -> System.currentTimeMillis() / 1000 > viewOpenedMs / 1000, "a later second");
        int decisions = browsing.decisionMark();
        int requests = server.requests().size();
        int messages = browsing.mark();
        Browsing.click(view, 100, 100, 1);
        Browsing.Decision asked = browsing.awaitDecision(server.url("/landed")::equals, decisions);
        check(opened.size() == 1 && asked.view() == opened.get(0), "the new view asked about its page");
        checkEquals("h=secret+1", asked.body(), "the new view's POST body asked about");
        checkEquals(server.url("/landed"), browsing.await(opened.get(0), Pagelet.NAV_LOADED, messages).text(),
            "the new view loaded the page");
        WebServer.Request sent = server.requests().subList(requests, server.requests().size()).stream()
            .filter(r -> r.target().equals("/landed")).findFirst().orElseThrow();
        checkEquals("POST h=secret+1", sent.method() + " " + sent.body(), "what the new view sent");
        browsing.closeAll(opened.toArray(new Pagelet[0]));
        view = null;  // closeAll took the frames down; the next row opens a view of its own
    }

    private void refusedDownload(String page, String refusedUrl) {
        int messages = browsing.mark();
        view.navigate(server.url(page), null);
        Browsing.Message failed = browsing.await(view, Pagelet.NAV_FAILED, messages);
        checkEquals(server.url(page), failed.text(), "message 1 with the page's URL");
        if (refusedUrl != null) expectLog("Refused a download: " + refusedUrl);
    }

    private void ping() {
        int messages = browsing.mark();
        view.navigate(server.url("/ping"), null);
        eventually(() -> BrowserScenario.texts(browsing.messages(view, messages), Pagelet.NAV_LOADED)
            .contains(server.url("/pinged-away")), "the link was followed");
        // The ping would leave at the click, long before the next page's image.
        eventually(() -> foreign.count("/sentinel") > 0, "the next page's image reached the foreign server");
        checkEquals(0L, foreign.count("/pinged"), "pings that reached the foreign server");
    }

    private void releaseDuringDialog(String page) {
        Set<String> before = Browsing.visibleWindows();
        view.navigate(server.url(page), null);
        String dialog = Browsing.newWindow(before, Browsing.TIMEOUT_MS);
        check(dialog != null, "the dialog appeared");
        Pagelet released = view;
        view = null;
        released.release();
        // Dismissed by hand where the release left it up.
        if (Browsing.visibleWindows().contains(dialog)) {
            Browsing.xdotool("windowfocus", "--sync", dialog);
            Browsing.xdotool("key", "Return");
        }
        eventually(() -> !Browsing.visibleWindows().contains(dialog), "the dialog went with the view");
        checkEquals(null, released.getURL(), "a released view has no URL");
        browsing.closeAll();
    }

    private void getURLRacingRelease() {
        for (int i = 0; i < 30; i++) {
            Pagelet raced = new Pagelet(browsing);
            raced.createNSViewLong();
            Thread reader = new Thread(() -> {
                for (int n = 0; n < 2000 && raced.handle() != 0; n++) raced.getURL();
            });
            reader.start();
            raced.release();
            try {
                reader.join();
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
            checkEquals(null, raced.getURL(), "getURL after release");
            checkEquals(0L, raced.createNSViewLong(), "no view after release");
        }
    }

    static List<ProcessHandle> webProcesses() {
        return ProcessHandle.current().descendants()
            .filter(p -> p.info().command().orElse("").endsWith("WebKitWebProcess")).toList();
    }

    /** The view's page ends with its web process: message 1 with its URL, then no progress. */
    private void awaitDeadPage(String url, int messages) {
        Browsing.Message failed = browsing.await(view, Pagelet.NAV_FAILED, messages);
        checkEquals(url, failed.text(), "message 1 with the page's URL");
        int decisions = browsing.decisionMark();
        int afterFailure = browsing.mark();
        String next = server.url("/next?after-death");
        checkEquals(next, browsing.load(view, next, null).text(), "the next navigation");
        Browsing.Decision asked = browsing.awaitDecision(next::equals, decisions);
        List<String> early = browsing.messages(view, afterFailure).stream()
            .filter(m -> m.id() == Pagelet.NAV_PROGRESS && m.seq() < asked.seq()).map(Browsing.Message::text).toList();
        checkEquals(List.of(), early, "progress after the dead page, before the next was asked");
    }

    private void killedWebProcess() {
        browsing.load(view, server.url("/alive"), null);
        int messages = browsing.mark();
        List<ProcessHandle> processes = webProcesses();
        check(!processes.isEmpty(), "the page's web process");
        processes.forEach(ProcessHandle::destroyForcibly);
        awaitDeadPage(server.url("/alive"), messages);
        expectLog("The page's web process ended (it crashed): " + server.url("/alive"));
    }

    /** A row that cannot be measured in this process's environment. */
    static final class RowSkipped extends RuntimeException {
        private static final long serialVersionUID = 1L;

        RowSkipped(String why) {
            super(why);
        }
    }

    private void memoryHog() {
        String preload = System.getenv().getOrDefault("LD_PRELOAD", "");
        if (preload.contains("libasan") || preload.contains("libtsan")) {
            // The runtime reaches WebKit's own processes too, and with its allocator there
            // WebKit's memory monitor never sees the page grow: the page is not ended.
            throw new RowSkipped("a sanitizer runtime is preloaded into WebKit's web process");
        }
        int messages = browsing.mark();
        view.navigate(server.url("/hog"), null);
        awaitDeadPage(server.url("/hog"), messages);
        expectLog("The page's web process ended (it passed its memory limit): " + server.url("/hog"));
    }

    // ---- $HOME ----

    /** Every file and folder under the folder, with size and modification time. */
    static Map<String, Long> snapshot(Path folder) {
        Map<String, Long> entries = new TreeMap<>();
        try (Stream<Path> paths = Files.walk(folder)) {
            paths.forEach(p -> {
                try {
                    entries.put(folder.relativize(p) + (Files.isDirectory(p) ? "/" : ""),
                        Files.isDirectory(p) ? 0 : Files.size(p) * 31 + Files.getLastModifiedTime(p).toMillis());
                } catch (IOException gone) {
                    // removed while we looked: not written
                }
            });
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        return entries;
    }

    static List<String> changes(Map<String, Long> before, Map<String, Long> after) {
        Predicate<Map.Entry<String, Long>> changed = e -> !e.getValue().equals(before.get(e.getKey()));
        return after.entrySet().stream().filter(changed).map(Map.Entry::getKey).toList();
    }
}
