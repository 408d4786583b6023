package nativetest;

import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Four threads sending and querying while a fifth releases the counterpart, 200 rounds per
 * host class: no crash, no hang, and after the release every call answers as for none.
 * (The player's own race is in PlayerHostTest, the views' in ViewReleaseRaceTest.)
 */
class ReleaseRaceTest {
    static final int ROUNDS = 200;
    static final int THREADS = 4;

    @TempDir static Path dir;
    static Path wav;

    @BeforeAll
    static void media() throws Exception {
        wav = Fixtures.make(dir, "tone.wav", "-c:a pcm_s16le", false, 2);
        Files.createDirectories(Path.of(System.getenv("MELOTRAX_IMAGE_RECORDER")).getParent());
    }

    interface Call {
        void run(Random random) throws Exception;
    }

    /**
     * Each round: `open` makes the counterpart, four threads run `call` until a while after
     * `release` has run on this thread. The calls made, in all.
     */
    static int race(long seed, Call open, Call call, Runnable release) throws Exception {
        Random random = new Random(seed);
        AtomicInteger calls = new AtomicInteger();
        for (int round = 0; round < ROUNDS; round++) {
            open.run(random);
            AtomicBoolean released = new AtomicBoolean();
            AtomicReference<Throwable> unexpected = new AtomicReference<>();
            List<Thread> threads = new ArrayList<>();
            for (int t = 0; t < THREADS; t++) {
                long threadSeed = random.nextLong();
                threads.add(new Thread(() -> {
                    Random r = new Random(threadSeed);
                    // A few calls more after the release: they meet a dead handle.
                    for (int after = 0; after < 3; after += released.get() ? 1 : 0) {
                        try {
                            call.run(r);
                            calls.incrementAndGet();
                        } catch (Throwable e) {
                            unexpected.compareAndSet(null, e);
                            return;
                        }
                    }
                }));
            }
            threads.forEach(Thread::start);
            Thread.sleep(random.nextInt(5));
            release.run();
            released.set(true);
            for (Thread t : threads) {
                t.join(30_000);
                assertFalse(t.isAlive(), "a call hangs after the release");
            }
            if (unexpected.get() != null) throw new AssertionError(unexpected.get());
        }
        return calls.get();
    }

    @Test
    void decoding() throws Exception {
        MacDecoderProxy proxy = new MacDecoderProxy();
        long[] handle = new long[1];
        int calls = race(1, r -> {
            handle[0] = proxy.doAlloc(new FileDS(wav.toString()));
            assertNotEquals(0, handle[0]);
        }, r -> {
            try {
                proxy.xy1(handle[0], new byte[32768]);
            } catch (Exception e) {
                // After the release, as for handle 0.
                if (!e.getMessage().equals("DecoderRead failed")) throw e;
            }
        }, () -> {
            proxy.xy2(handle[0], true);
            proxy.doDealloc(handle[0]);
        });
        assertTrue(calls > ROUNDS * THREADS, calls + " calls");
    }

    @Test
    void pollingTheCdController() throws Exception {
        MacAudioCDController[] controller = new MacAudioCDController[1];
        int calls = race(2, r -> controller[0] = new MacAudioCDController((reference, name) -> {}), r -> {
            try {
                controller[0].findAudioCDs();
            } catch (IllegalStateException e) {
                if (!e.getMessage().equals("the CD controller is closed")) throw e;
            }
        }, () -> controller[0].close());
        assertTrue(calls > ROUNDS * THREADS, calls + " calls");
    }

    @Test
    void queryingABurner() throws Exception {
        BurnDevice[] device = new BurnDevice[1];
        int calls = race(3, r -> {
            device[0] = Discwright.device(0);
            assertNotNull(device[0], "the image recorder");
        }, r -> {
            BurnDevice d = device[0];
            switch (r.nextInt(4)) {
                case 0 -> d.name();
                case 1 -> d.burnSpeeds();
                case 2 -> d.mediaPresence();
                default -> d.freeBlocks();
            }
        }, () -> device[0].close());
        assertTrue(calls > ROUNDS * THREADS, calls + " calls");
    }
}
