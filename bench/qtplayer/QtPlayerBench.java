import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.sun.net.httpserver.HttpServer;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Measurements for bench/qtplayer.bench.sh, one per run:
 *   start FILE            ms from MSG_PLAY to the first sound (file loaded), then from
 *                         MSG_LOAD_FILE to the first sound (load and play together)
 *   starturl FILE         the same for an http: URL served on 127.0.0.1
 *   peer FILE             ms from starting gst-launch-1.0 playbin (pulsesink) to its first sound
 *   cpu FILE              CPU seconds of this process while the audio player plays the file
 *   cpusonelle FILE       the same for libSonelle's player
 */
public final class QtPlayerBench {
    /** The time (System.nanoTime) at which the monitor first carried sound after arm(). */
    static final class Ear implements AutoCloseable {
        final Process parec;
        volatile long armedAt = Long.MAX_VALUE;
        volatile long heardAt = 0;

        Ear() throws Exception {
            parec = new ProcessBuilder("parec", "--latency-msec=5", "-d", "out.monitor", "--raw",
                                       "--format=s16le", "--rate=44100", "--channels=2")
                        .redirectError(ProcessBuilder.Redirect.DISCARD).start();
            Thread reader = new Thread(this::listen);
            reader.setDaemon(true);
            reader.start();
            Thread.sleep(300);
        }

        void listen() {
            byte[] buffer = new byte[512];
            try (InputStream in = parec.getInputStream()) {
                for (int n; (n = in.read(buffer)) > 0;) {
                    long now = System.nanoTime();
                    if (now < armedAt || heardAt != 0) continue;
                    for (int i = 0; i + 1 < n; i += 2) {
                        int sample = (short) ((buffer[i] & 0xff) | (buffer[i + 1] << 8));
                        if (Math.abs(sample) > 300) {
                            heardAt = now;
                            break;
                        }
                    }
                }
            } catch (Exception ignored) {
                // stopped
            }
        }

        long arm() {
            heardAt = 0;
            armedAt = System.nanoTime();
            return armedAt;
        }

        double waitMs(long from) throws InterruptedException {
            long deadline = System.nanoTime() + 10_000_000_000L;
            while (heardAt == 0 && System.nanoTime() < deadline) Thread.sleep(1);
            return heardAt == 0 ? Double.NaN : (heardAt - from) / 1e6;
        }

        @Override
        public void close() {
            parec.destroy();
        }
    }

    static double cpuSeconds() throws Exception {
        String[] f = Files.readString(Path.of("/proc/self/stat")).replaceAll(".*\\) ", "").split(" ");
        return (Long.parseLong(f[11]) + Long.parseLong(f[12])) / 100.0;
    }

    static HttpServer serve(Path file) throws Exception {
        byte[] bytes = Files.readAllBytes(file);
        HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            try (exchange; OutputStream out = exchange.getResponseBody()) {
                exchange.sendResponseHeaders(200, bytes.length);
                out.write(bytes);
            } catch (Exception ignored) {
                // the player hung up
            }
        });
        server.start();
        return server;
    }

    static void awaitMovie(QTKitAudioPlayer player) throws InterruptedException {
        // Prerolled once the duration is known.
        for (int i = 0; i < 1000 && player.send(MSG_GET_DURATION, null) < 0; i++) Thread.sleep(2);
    }

    /** Two starts: MSG_PLAY of a loaded movie, and MSG_LOAD + MSG_PLAY together. */
    static void start(int load, String target) throws Exception {
        try (Ear ear = new Ear()) {
            QTKitAudioPlayer warm = new QTKitAudioPlayer();  // plugins and the main thread
            warm.send(load, target);
            awaitMovie(warm);
            warm.release();
            QTKitAudioPlayer player = new QTKitAudioPlayer();
            player.send(load, target);
            awaitMovie(player);
            long t = ear.arm();
            player.send(MSG_PLAY, null);
            double play = ear.waitMs(t);
            player.release();
            Thread.sleep(300);
            player = new QTKitAudioPlayer();
            player.send(MSG_SET_VOLUME, "100");  // a deferred start plays at the volume set before
            t = ear.arm();
            player.send(load, target);
            player.send(MSG_PLAY, null);
            double both = ear.waitMs(t);
            player.release();
            System.out.printf("%.1f %.1f%n", play, both);
        }
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        Path file = Path.of(args[1]);
        switch (mode) {
            case "start" -> start(MSG_LOAD_FILE, file.toString());
            case "starturl" -> {
                HttpServer server = serve(file);
                start(MSG_LOAD_URL, "http://127.0.0.1:" + server.getAddress().getPort() + "/" + file.getFileName());
                server.stop(0);
            }
            case "peer" -> {
                try (Ear ear = new Ear()) {
                    long t = ear.arm();
                    Process p = new ProcessBuilder(List.of("gst-launch-1.0", "-q", "playbin",
                        "uri=" + file.toUri(), "audio-sink=pulsesink", "video-sink=fakesink"))
                        .redirectOutput(ProcessBuilder.Redirect.DISCARD).redirectError(ProcessBuilder.Redirect.DISCARD).start();
                    double heard = ear.waitMs(t);
                    p.destroy();
                    p.waitFor();
                    System.out.printf("%.1f%n", heard);
                }
            }
            case "cpu" -> {
                QTKitAudioPlayer player = new QTKitAudioPlayer();
                CountDownLatch ended = new CountDownLatch(1);
                player.setCallbackListener((p, m, t) -> ended.countDown());
                player.send(MSG_LOAD_FILE, file.toString());
                double before = cpuSeconds();
                player.send(MSG_PLAY, null);
                ended.await(10, TimeUnit.MINUTES);
                double used = cpuSeconds() - before;
                player.release();
                System.out.printf("%.2f%n", used);
            }
            case "cpusonelle" -> {
                MacPlayerProxy proxy = new MacPlayerProxy();
                CountDownLatch ended = new CountDownLatch(1);
                proxy.setEndOfMediaListener((p, s, t) -> ended.countDown());
                long handle = proxy.createPlayer(new FileDS(file.toString()));
                double before = cpuSeconds();
                proxy.play(handle);
                ended.await(10, TimeUnit.MINUTES);
                double used = cpuSeconds() - before;
                proxy.dealloc(handle);
                System.out.printf("%.2f%n", used);
            }
            default -> throw new IllegalArgumentException(mode);
        }
        System.exit(0);
    }
}
