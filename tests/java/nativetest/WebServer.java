package nativetest;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executors;

/**
 * A web server for the browser's tests, on 127.0.0.1 (or another loopback address: a
 * "foreign" host); it records every request it gets.
 */
final class WebServer implements AutoCloseable {
    record Request(String method, String target, String body, String contentType) {}

    private record Answer(int status, String location, byte[] body, String contentType,
                          Map<String, String> headers, long delayMs) {
        Answer(int status, String location, String html) {
            this(status, location, html.getBytes(StandardCharsets.UTF_8), "text/html; charset=utf-8",
                 Map.of(), 0);
        }
    }

    private final String host;
    private final HttpServer server;
    private final Map<String, Answer> answers = new ConcurrentHashMap<>();
    private final List<Request> requests = new ArrayList<>();

    WebServer() {
        this("127.0.0.1");
    }

    WebServer(String host) {
        this.host = host;
        try {
            server = HttpServer.create(new InetSocketAddress(host, 0), 0);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        server.createContext("/", this::handle);
        server.setExecutor(Executors.newCachedThreadPool(r -> {
            Thread t = new Thread(r, "web server");
            t.setDaemon(true);
            return t;
        }));
        server.start();
    }

    /** A page at the path (any query). */
    WebServer page(String path, String html) {
        answers.put(path, new Answer(200, null, html));
        return this;
    }

    WebServer status(String path, int status, String html) {
        answers.put(path, new Answer(status, null, html));
        return this;
    }

    /** A page that comes only after the delay. */
    WebServer slow(String path, long delayMs, String html) {
        Answer page = new Answer(200, null, html);
        answers.put(path, new Answer(200, null, page.body(), page.contentType(), Map.of(), delayMs));
        return this;
    }

    WebServer redirect(String path, String location) {
        return redirect(path, 302, location);
    }

    WebServer redirect(String path, int status, String location) {
        answers.put(path, new Answer(status, location, ""));
        return this;
    }

    /** Any bytes, with their type and more headers. */
    WebServer bytes(String path, byte[] body, String contentType, Map<String, String> headers) {
        answers.put(path, new Answer(200, null, body, contentType, headers, 0));
        return this;
    }

    String url(String pathAndQuery) {
        return "http://" + host + ":" + server.getAddress().getPort() + pathAndQuery;
    }

    /** Every request so far, in order. */
    synchronized List<Request> requests() {
        return new ArrayList<>(requests);
    }

    /** How many requests asked for this path (the query ignored). */
    synchronized long count(String path) {
        return requests.stream().filter(r -> r.target().split("\\?")[0].equals(path)).count();
    }

    /** A port on which nothing listens. */
    static int closedPort() {
        try (ServerSocket socket = new ServerSocket(0, 1, java.net.InetAddress.getLoopbackAddress())) {
            return socket.getLocalPort();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private void handle(HttpExchange exchange) throws IOException {
        String body = new String(exchange.getRequestBody().readAllBytes(), StandardCharsets.ISO_8859_1);
        String target = exchange.getRequestURI().toString();
        synchronized (this) {
            requests.add(new Request(exchange.getRequestMethod(), target, body,
                exchange.getRequestHeaders().getFirst("Content-Type")));
        }
        String path = exchange.getRequestURI().getPath();
        Answer answer = answers.getOrDefault(path, new Answer(404, null, "<html><body>not here</body></html>"));
        if (answer.delayMs() > 0) {
            try {
                Thread.sleep(answer.delayMs());
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        byte[] bytes = answer.body();
        if (answer.location() != null) exchange.getResponseHeaders().add("Location", answer.location());
        exchange.getResponseHeaders().add("Content-Type", answer.contentType());
        answer.headers().forEach(exchange.getResponseHeaders()::add);
        exchange.getResponseHeaders().add("Cache-Control", "no-store");
        exchange.sendResponseHeaders(answer.status(), bytes.length == 0 ? -1 : bytes.length);
        try (var out = exchange.getResponseBody()) {
            out.write(bytes);
        }
    }

    @Override
    public void close() {
        server.stop(0);
    }
}
