import com.sun.net.httpserver.HttpServer;
import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.awt.EventQueue;
import java.awt.Frame;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The browser view against a bare WebKitGTK window (bench/web/bare_webview) on the same
 * local page in the same run: time from MSG_NAVIGATE to message 0, and the resident memory
 * (this process and its WebKit helpers) of 10 views open and then released.
 * usage: BrowserBench <bare_webview> <loads>
 */
public final class BrowserBench {
    static final String PAGE = "<html><body style='background:#4070a0;font:14px sans-serif'>"
        + "<h1>Benchmark page</h1>" + "<p>Some text to lay out and paint.</p>".repeat(200) + "</body></html>";

    public static void main(String[] args) throws Exception {
        HttpServer server = HttpServer.create(new InetSocketAddress("127.0.0.1", 0), 0);
        byte[] page = PAGE.getBytes(StandardCharsets.UTF_8);
        server.createContext("/", exchange -> {
            exchange.getResponseHeaders().add("Content-Type", "text/html");
            exchange.getResponseHeaders().add("Cache-Control", "no-store");
            exchange.sendResponseHeaders(200, page.length);
            try (var out = exchange.getResponseBody()) {
                out.write(page);
            }
        });
        server.start();
        String url = "http://127.0.0.1:" + server.getAddress().getPort() + "/page";
        int loads = Integer.parseInt(args[1]);

        Loads host = new Loads();
        List<Frame> frames = new ArrayList<>();
        Pagelet first = open(host, frames);
        host.load(first, "about:blank");
        double[] times = new double[loads];
        for (int i = 0; i < loads; i++) {
            long start = System.nanoTime();
            host.load(first, url);
            times[i] = (System.nanoTime() - start) / 1e6;
        }
        Arrays.sort(times);
        double ours = times[loads / 2];

        settle();
        long start = treeRssKb();
        List<Pagelet> views = new ArrayList<>();
        for (int i = 0; i < 10; i++) {
            Pagelet view = open(host, frames);
            host.load(view, url);
            views.add(view);
        }
        settle();
        long open = treeRssKb();
        List<Frame> opened = new ArrayList<>(frames.subList(1, frames.size()));
        EventQueue.invokeAndWait(() -> opened.forEach(Frame::dispose));
        for (Pagelet view : views) view.release();
        settle();
        long released = treeRssKb();

        Process peer = new ProcessBuilder(args[0], url, String.valueOf(loads)).redirectErrorStream(false).start();
        double peerMs = 0;
        long[] peerRss = new long[3];
        try (BufferedReader out = new BufferedReader(new InputStreamReader(peer.getInputStream()))) {
            for (String line; (line = out.readLine()) != null; ) {
                String[] f = line.split(" ");
                if (f[0].equals("load_ms")) peerMs = Double.parseDouble(f[1]);
                if (f[0].equals("rss_kb")) for (int i = 0; i < 3; i++) peerRss[i] = Long.parseLong(f[i + 1]);
            }
        }
        peer.waitFor();
        System.out.printf("load time, MSG_NAVIGATE to message 0 (median of %d): Pagelet %.1f ms, bare WebKitGTK %.1f ms, ratio %.2f (goal <= 1.10)%n",
            loads, ours, peerMs, ours / peerMs);
        System.out.printf("resident memory, this process and its WebKit helpers, MB: Pagelet %d -> %d with 10 views -> %d released (%.2f of the start, goal <= 1.10)%n",
            start / 1024, open / 1024, released / 1024, released / (double) start);
        System.out.printf("                                                        bare    %d -> %d with 10 views -> %d released (%.2f of the start); open-10 ratio Pagelet/bare %.2f%n",
            peerRss[0] / 1024, peerRss[1] / 1024, peerRss[2] / 1024, peerRss[2] / (double) peerRss[0],
            (open - start) / (double) (peerRss[1] - peerRss[0]));
        first.release();
        server.stop(0);
        System.exit(0);
    }

    static Pagelet open(Loads host, List<Frame> frames) throws Exception {
        Pagelet view = new Pagelet(host);
        EventQueue.invokeAndWait(() -> {
            Frame frame = new Frame("bench");
            frame.add(view);
            frame.setBounds(0, 0, 400, 300);
            frame.setVisible(true);
            frames.add(frame);
        });
        while (view.handle() == 0) Thread.sleep(10);
        return view;
    }

    static void settle() throws InterruptedException {
        System.gc();
        Thread.sleep(2000);
    }

    static long rssKb(long pid) {
        try {
            for (String line : Files.readAllLines(Path.of("/proc/" + pid + "/status"))) {
                if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        } catch (Exception e) {
            // the process ended meanwhile
        }
        return 0;
    }

    static long treeRssKb() {
        long total = rssKb(ProcessHandle.current().pid());
        for (ProcessHandle p : ProcessHandle.current().descendants().toList()) total += rssKb(p.pid());
        return total;
    }

    /** Allows everything and hands each view's message 0 over. */
    static final class Loads implements Pagelet.Host {
        final BlockingQueue<Pagelet> loaded = new ArrayBlockingQueue<>(64);

        void load(Pagelet view, String url) throws InterruptedException {
            loaded.clear();
            view.navigate(url, null);
            for (;;) {
                Pagelet done = loaded.poll(30, TimeUnit.SECONDS);
                if (done == null) throw new IllegalStateException("no load of " + url);
                if (done == view) return;
            }
        }

        @Override
        public boolean canNavigateToUrl(Pagelet view, String url, byte[] body) {
            return true;
        }

        @Override
        public void navigationMessage(Pagelet view, int id, String text) {
            if (id == Pagelet.NAV_LOADED && text != null) loaded.add(view);
        }

        @Override
        public long createNewWindow(Pagelet view) {
            return 0;
        }
    }
}
