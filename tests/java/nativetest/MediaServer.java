package nativetest;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * An HTTP server on 127.0.0.1 serving the files of one folder, with byte ranges (players
 * seek by range requests); "/live/NAME" sends NAME without a length, as a stream would;
 * "/held/NAME" answers only once {@link #openHeld} was called, as a slow server would.
 */
final class MediaServer implements AutoCloseable {
    static {
        // Tests count the process's descriptors, and this server lives in the same process.
        // When a player drops a connection while a body is being written (a movie released
        // or seeked), the JDK's server keeps that connection open until its response timer
        // ends it, and it has none unless this is set; read before the first server starts.
        System.setProperty("sun.net.httpserver.maxRspTime", "10");
    }

    private static final Pattern RANGE = Pattern.compile("bytes=(\\d+)-(\\d*)");
    private final HttpServer server;
    private final ExecutorService threads = Executors.newCachedThreadPool();
    private final Path root;
    private final java.util.concurrent.CountDownLatch held = new java.util.concurrent.CountDownLatch(1);

    MediaServer(Path root) throws IOException {
        this.root = root;
        server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", this::serve);
        server.setExecutor(threads);
        server.start();
    }

    String url(String name) {
        return "http://127.0.0.1:" + server.getAddress().getPort() + "/" + name;
    }

    private void serve(HttpExchange exchange) throws IOException {
        try (exchange) {
            String path = exchange.getRequestURI().getPath();
            if (path.startsWith("/held/")) {
                awaitOpen();
                path = path.substring(5);
            }
            boolean live = path.startsWith("/live/");
            Path file = root.resolve(path.substring(live ? 6 : 1)).normalize();
            if (!file.startsWith(root) || !Files.isRegularFile(file)) {
                exchange.sendResponseHeaders(404, -1);
                return;
            }
            byte[] bytes = Files.readAllBytes(file);
            exchange.getResponseHeaders().set("Content-Type", "application/octet-stream");
            // No idle connections kept: the tests count the process's descriptors.
            exchange.getResponseHeaders().set("Connection", "close");
            if (live) {
                exchange.sendResponseHeaders(200, 0);  // chunked: no length
                write(exchange, bytes, 0, bytes.length);
                return;
            }
            exchange.getResponseHeaders().set("Accept-Ranges", "bytes");
            String range = exchange.getRequestHeaders().getFirst("Range");
            Matcher m = range == null ? null : RANGE.matcher(range);
            if (m != null && m.matches()) {
                int from = Integer.parseInt(m.group(1));
                int to = m.group(2).isEmpty() ? bytes.length - 1 : Math.min(bytes.length - 1, Integer.parseInt(m.group(2)));
                if (from >= bytes.length) {
                    exchange.sendResponseHeaders(416, -1);
                    return;
                }
                exchange.getResponseHeaders().set("Content-Range", "bytes " + from + "-" + to + "/" + bytes.length);
                exchange.sendResponseHeaders(206, to - from + 1);
                write(exchange, bytes, from, to - from + 1);
            } else {
                exchange.sendResponseHeaders(200, bytes.length);
                write(exchange, bytes, 0, bytes.length);
            }
        }
    }

    private static void write(HttpExchange exchange, byte[] bytes, int from, int length) {
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(bytes, from, length);
        } catch (IOException ignored) {
            // the player closed the connection (a seek, or the movie was released)
        }
    }

    /** Lets the held requests through, now and from now on. */
    void openHeld() {
        held.countDown();
    }

    private void awaitOpen() {
        try {
            held.await();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    @Override
    public void close() {
        openHeld();
        server.stop(0);
        threads.shutdownNow();
    }
}
