import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.sun.net.httpserver.HttpServer;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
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
 *   firstsound FILE BARE LAMEFILE
 *                         ms from play to the first sound, each prerolled or open first: the
 *                         audio player (MSG_PLAY), libSonelle's player (play), the bare
 *                         playbin program BARE (PLAYING), and BARE on LAMEFILE (FILE with its
 *                         encoder tag under the name GStreamer's parser reads); then the audio
 *                         player and BARE on LAMEFILE again, each played 1 s after it prerolled
 *   cpu FILE              CPU seconds of this process while the audio player plays the file
 *   cpusonelle FILE       the same for libSonelle's player
 */
public final class QtPlayerBench {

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
        try (FirstSound ear = new FirstSound()) {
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

    /** The bare playbin program from PLAYING to its first sound; NaN when it did not preroll. */
    static double barePlaybin(FirstSound ear, String bare, Path file, long waitMs) throws Exception {
        Process p = new ProcessBuilder(bare, file.toUri().toString())
                        .redirectError(ProcessBuilder.Redirect.DISCARD).start();
        java.io.BufferedReader out = new java.io.BufferedReader(new java.io.InputStreamReader(p.getInputStream()));
        double heard = Double.NaN;
        if ("prerolled".equals(out.readLine())) {
            Thread.sleep(waitMs);
            long t = ear.arm();
            p.getOutputStream().write('\n');
            p.getOutputStream().flush();
            heard = ear.waitMs(t);
        }
        p.getOutputStream().write('\n');
        p.getOutputStream().close();
        p.waitFor();
        return heard;
    }

    static final long WAITED_MS = 1000;

    /** The audio player from MSG_PLAY to its first sound, `waitMs` after its load returned (prerolled). */
    static double audioPlayer(FirstSound ear, Path file, long waitMs) throws Exception {
        QTKitAudioPlayer player = new QTKitAudioPlayer();
        player.send(MSG_LOAD_FILE, file.toString());
        Thread.sleep(waitMs);
        long t = ear.arm();
        player.send(MSG_PLAY, null);
        double heard = ear.waitMs(t);
        player.release();
        return heard;
    }

    /** The starts of "firstsound", one after the other on the same sink. */
    static void firstSound(Path file, String bare, Path lameFile) throws Exception {
        try (FirstSound ear = new FirstSound()) {
            QTKitAudioPlayer warm = new QTKitAudioPlayer();  // plugins and the main thread
            warm.send(MSG_LOAD_FILE, file.toString());
            warm.release();
            double ours = audioPlayer(ear, file, 0);
            Thread.sleep(300);
            double oursWaited = audioPlayer(ear, file, WAITED_MS);
            Thread.sleep(300);

            MacPlayerProxy proxy = new MacPlayerProxy();
            long handle = proxy.createPlayer(new FileDS(file.toString()));
            long t = ear.arm();
            proxy.play(handle);
            double sonelle = ear.waitMs(t);
            proxy.dealloc(handle);
            Thread.sleep(300);

            double peer = barePlaybin(ear, bare, file, 0);
            Thread.sleep(300);
            double lamePeer = barePlaybin(ear, bare, lameFile, 0);
            Thread.sleep(300);
            double peerWaited = barePlaybin(ear, bare, lameFile, WAITED_MS);
            System.out.printf("%.1f %.1f %.1f %.1f %.1f %.1f%n", ours, sonelle, peer, lamePeer, oursWaited,
                              peerWaited);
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
            case "firstsound" -> firstSound(file, args[2], Path.of(args[3]));
            case "peer" -> {
                try (FirstSound ear = new FirstSound()) {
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
