package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The sound server going away under a playing player, on a server of this test's own
 * (PULSE_SERVER points at it; the script starts and stops it).
 */
class PlayerServerLossTest {
    static final String SCRIPT = System.getenv("MELOTRAX_PULSE_SCRIPT");
    static final Path SERVER_DIR = Path.of(System.getenv("MELOTRAX_PULSE_DIR"));
    static final int NO_CONNECTION = -10876;
    @TempDir Path dir;

    record End(int status, String text) {}

    /** The script and the server it starts run without a sanitizer runtime this JVM may preload. */
    static void server(String command) throws Exception {
        ProcessBuilder builder = new ProcessBuilder("bash", SCRIPT, command, SERVER_DIR.toString())
                                     .redirectErrorStream(true);
        builder.environment().remove("LD_PRELOAD");
        Process p = Processes.start(builder);
        String output = new String(p.getInputStream().readAllBytes());
        if (p.waitFor() != 0) throw new AssertionError("private-pulse.sh " + command + " failed: " + output);
    }

    static void killServer() throws Exception {
        long pid = Long.parseLong(Files.readString(SERVER_DIR.resolve("server.pid")).trim());
        ProcessHandle server = ProcessHandle.of(pid).orElseThrow();
        server.destroyForcibly();
        server.onExit().get(5, TimeUnit.SECONDS);
    }

    @BeforeEach
    void start() throws Exception {
        server("start");
    }

    @AfterEach
    void stop() throws Exception {
        server("stop");
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"killed", "killed and restarted"})
    void theEndComesOnceWithItsStatusAndTheNextPlayerPlays(String what) throws Exception {
        Path file = Sound.sine(dir, "six.wav", 500, 6);
        MacPlayerProxy proxy = new MacPlayerProxy();
        List<End> ends = new CopyOnWriteArrayList<>();
        CountDownLatch ended = new CountDownLatch(1);
        proxy.setEndOfMediaListener((player, status, text) -> {
            ends.add(new End(status, text));
            ended.countDown();
        });
        long handle = proxy.createPlayer(new FileDS(file.toString()));
        assertNotEquals(0, handle);
        try {
            proxy.play(handle);
            // A second heard, then the server goes: the position stays where the sound stopped,
            // however long a busy machine took to kill it.
            Playing.awaitPlayTime(proxy, handle, 1000, 60);
            long heard = System.nanoTime();
            killServer();
            long killed = System.nanoTime();
            if (what.contains("restarted")) server("start");
            assertTrue(ended.await(60, TimeUnit.SECONDS), "no end of media after the server went");
            int position = proxy.getPlayTime(handle);
            long killing = (killed - heard) / 1_000_000;
            assertTrue(position >= 1000 && position <= 1250 + killing,
                       "stopped at " + position + ", the kill took " + killing + " ms");
            Thread.sleep(500);
            assertEquals(List.of(new End(NO_CONNECTION, Integer.toString(NO_CONNECTION))), ends);
            // The exports keep answering, and the position stays.
            assertEquals(position, proxy.getPlayTime(handle));
            assertEquals(6000, proxy.getDuration(handle));
            proxy.doSetVolume(handle, 40);
            assertEquals(40, proxy.doGetVolume(handle));
            proxy.pause(handle);
            assertEquals(position, proxy.getPlayTime(handle), 30);
        } finally {
            proxy.dealloc(handle);
        }
        if (!what.contains("restarted")) {
            assertEquals(0, new MacPlayerProxy().createPlayer(new FileDS(file.toString())),
                         "a player without a server");
            server("start");
        }
        Path brief = Sound.sine(dir, "brief.wav", 500, 0.5);
        try (Playing next = new Playing(brief)) {
            next.proxy.play(next.handle);
            assertTrue(next.awaitEnd(60), "the player after the server came back did not end");
            assertEquals(0, next.ends.get(0).status());
            assertTrue(next.proxy.getPlayTime(next.handle) >= 450, "it did not play");
        }
    }
}
