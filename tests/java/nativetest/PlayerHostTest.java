package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The player as real hosts drive it: streams that deliver a little at a time or block,
 * several threads on one player, a host that synchronises its callback and its release.
 */
class PlayerHostTest {
    static final double SILENT = 0.01;
    @TempDir static Path dir;
    static Path steps;

    @BeforeAll
    static void media() {
        steps = Sound.steps(dir, "steps.wav");
    }

    /** Plays the source to its end; what the sink heard. */
    static Sound.Recording play(com.vmq.melotrax.pc.x.dS source, double seconds) throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        CountDownLatch ended = new CountDownLatch(1);
        AtomicInteger status = new AtomicInteger();
        proxy.setEndOfMediaListener((player, s, text) -> {
            status.set(s);
            ended.countDown();
        });
        try (Sound.Recorder recorder = new Sound.Recorder().ready()) {
            long handle = proxy.createPlayer(source);
            assertNotEquals(0, handle);
            try {
                proxy.play(handle);
                assertTrue(ended.await((long) (seconds * 1000), TimeUnit.MILLISECONDS), "no end of media");
                assertEquals(0, status.get());
            } finally {
                proxy.dealloc(handle);
            }
            return recorder.stop();
        }
    }

    @ParameterizedTest(name = "{0} at most {2} bytes a read")
    @CsvSource({"tone.wav, -c:a pcm_s16le, 700", "tone.aiff, -c:a pcm_s16be, 700",
                "tone.mp3, -b:a 32k, 1", "tone.m4a, -c:a aac -b:a 128k, 700",
                "tone.flac, -c:a flac, 700"})
    void aStreamDeliveringLittleAtATimePlaysItsTone(String name, String options, int chunk) throws Exception {
        String[] args = ("-f lavfi -i sine=f=800:d=1.5:r=44100 -af pan=stereo|c0=c0|c1=c0 " + options).split(" ");
        Path file = Sound.make(dir, name, args);
        HostStream source = new HostStream(Files.readAllBytes(file), chunk);
        Sound.Recording rec = play(source, 60);
        int first = rec.firstSound(0, 0, SILENT), last = rec.lastSound(0, SILENT);
        assertTrue(first >= 0, "nothing was heard");
        // All of it (the stream failing mid-file cut it short). A reader starved of CPU
        // (a sanitizer build, hundreds of host calls a second) may leave gaps, so the
        // length is what sounds and the tone is told by its strength, not by zero crossings.
        // PipeWire's null sink, resumed from idle, may drop its first quantum (46 ms).
        double seconds = rec.soundingSeconds(0, SILENT);
        assertTrue(seconds > 1.40 && seconds < 1.56, seconds + " s heard");
        int[] steady = rec.steady(0, first + 2000, last - 2000, SILENT);
        int from = steady[0], to = steady[1];
        double level = rec.tone(0, from, to, 800);
        assertEquals(0.125, level, 0.015, "level at 800 Hz");
        assertTrue(rec.tone(0, from, to, 600) < level / 20, "another pitch");
        assertEquals(1, source.closes.get());
    }

    @Test
    void volumeZeroSetBeforePlayIsSilentFromTheFirstSample() throws Exception {
        Path sine = Sound.sine(dir, "loud.wav", 1000, 1);
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(sine)) {
            p.proxy.doSetVolume(p.handle, 0);
            p.proxy.play(p.handle);
            assertTrue(p.awaitEnd(60));
            Sound.Recording rec = recorder.stop();
            for (int channel = 0; channel < 2; channel++)
                assertEquals(-1, rec.firstSound(channel, 0, 0.5 / 32768), "sound on channel " + channel);
        }
    }

    @Test
    void aBlockingReadHoldsUpNeitherPauseNorSeekNorDealloc() throws Exception {
        HostStream source = new HostStream(Files.readAllBytes(steps), 65536);
        MacPlayerProxy proxy = new MacPlayerProxy();
        long handle = proxy.createPlayer(source);
        assertNotEquals(0, handle);
        proxy.play(handle);
        source.blockNextRead();
        assertTrue(source.blocked.await(60, TimeUnit.SECONDS), "the player never read again");
        // Each export returns while the read is still blocked: one that waited for it would
        // wait until the test lets the read go, which it does only afterwards.
        proxy.pause(handle);
        proxy.play(handle);
        proxy.setPlayTime(handle, 5000);
        int position = proxy.getPlayTime(handle);
        proxy.dealloc(handle);
        assertEquals(1, source.unblocked.getCount(), "an export waited for the blocked read");
        assertEquals(5000, position, 100);
        assertEquals(0, source.closes.get(), "closed while a read was still inside");
        // The reading thread finishes its read, then the stream is closed, once.
        source.release();
        assertTrue(source.unblocked.await(60, TimeUnit.SECONDS));
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (source.closes.get() == 0 && System.nanoTime() < deadline) Thread.sleep(10);
        assertEquals(1, source.closes.get());
        assertEquals(0, source.overlapping.get(), "two reads, or a read and the close, at once");
    }

    @Test
    void fourThreadsOnOnePlayerAndAFifthReleasingItNeverCrash() throws Exception {
        Path sine = Sound.sine(dir, "short.wav", 600, 2);
        Random random = new Random(10);
        AtomicInteger calls = new AtomicInteger();
        for (int round = 0; round < 200; round++) {
            MacPlayerProxy proxy = new MacPlayerProxy();
            long handle = proxy.createPlayer(new FileDS(sine.toString()));
            assertNotEquals(0, handle);
            AtomicBoolean released = new AtomicBoolean();
            AtomicReference<Throwable> unexpected = new AtomicReference<>();
            List<Thread> threads = new ArrayList<>();
            for (int t = 0; t < 4; t++) {
                int kind = t;
                long seed = random.nextLong();
                threads.add(new Thread(() -> {
                    Random r = new Random(seed);
                    while (!released.get()) {
                        try {
                            switch ((kind + r.nextInt(2)) % 4) {
                                case 0 -> proxy.getPlayTime(handle);
                                case 1 -> proxy.setPlayTime(handle, r.nextInt(2000));
                                case 2 -> proxy.pause(handle);
                                default -> proxy.play(handle);
                            }
                            calls.incrementAndGet();
                        } catch (Exception expected) {
                            // pause before play: the player's own status
                            if (!expected.getMessage().startsWith("MacPlayerProxy_")) unexpected.set(expected);
                        }
                    }
                }));
            }
            threads.forEach(Thread::start);
            Thread.sleep(random.nextInt(25));
            proxy.dealloc(handle);
            released.set(true);
            for (Thread t : threads) {
                t.join(60_000);
                assertFalse(t.isAlive(), "an export hangs after dealloc");
            }
            if (unexpected.get() != null) throw new AssertionError(unexpected.get());
        }
        assertTrue(calls.get() > 1000, calls.get() + " calls in all");
    }

    @Test
    void aHostSynchronisingItsCallbackAndItsReleaseDoesNotDeadlock() throws Exception {
        Path sine = Sound.sine(dir, "brief.wav", 700, 0.3);
        Object monitor = new Object();
        MacPlayerProxy proxy = new MacPlayerProxy();
        CountDownLatch inCallback = new CountDownLatch(1);
        AtomicInteger callbacks = new AtomicInteger();
        proxy.setEndOfMediaListener((player, status, text) -> {
            inCallback.countDown();
            synchronized (monitor) {  // as a synchronized player class's handler is
                callbacks.incrementAndGet();
            }
        });
        long handle = proxy.createPlayer(new FileDS(sine.toString()));
        assertNotEquals(0, handle);
        Thread host = new Thread(() -> {
            synchronized (monitor) {  // as its synchronized release is
                try {
                    proxy.play(handle);
                    if (!inCallback.await(60, TimeUnit.SECONDS)) return;
                } catch (Exception e) {
                    return;
                }
                proxy.dealloc(handle);
            }
        });
        host.setDaemon(true);
        host.start();
        host.join(60_000);
        assertFalse(host.isAlive(), "dealloc deadlocked with the end-of-media call");
        assertEquals(0, inCallback.getCount(), "no end of media");
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (callbacks.get() == 0 && System.nanoTime() < deadline) Thread.sleep(10);
        assertEquals(1, callbacks.get(), "the callback did not finish after dealloc");
    }
}
