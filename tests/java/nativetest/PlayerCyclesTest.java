package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.io.File;
import java.lang.ref.WeakReference;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Many players made, played and released in one JVM, some released at the very end of
 * their media (also from inside the end-of-media call): no thread, file descriptor or
 * global reference may be left behind.
 */
class PlayerCyclesTest {
    static final int CYCLES = 200;
    @TempDir static Path dir;

    static int count(String procDir) {
        String[] entries = new File(procDir).list();
        return entries == null ? -1 : entries.length;
    }

    enum Release { AT_ONCE, WHILE_PLAYING, AT_THE_END, INSIDE_THE_CALLBACK }

    static void cycle(Path file, Release release, List<WeakReference<Object>> refs) throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        FileDS source = new FileDS(file.toString());
        refs.add(new WeakReference<>(proxy));
        refs.add(new WeakReference<>(source));
        CountDownLatch ended = new CountDownLatch(1);
        long[] handle = new long[1];
        proxy.setEndOfMediaListener((player, status, text) -> {
            if (release == Release.INSIDE_THE_CALLBACK) player.dealloc(handle[0]);
            ended.countDown();
        });
        handle[0] = proxy.createPlayer(source);
        assertNotEquals(0, handle[0]);
        proxy.play(handle[0]);
        switch (release) {
            case AT_ONCE -> proxy.dealloc(handle[0]);
            case WHILE_PLAYING -> {
                Thread.sleep(20);
                proxy.dealloc(handle[0]);
            }
            case AT_THE_END -> {
                assertTrue(ended.await(60, TimeUnit.SECONDS), "no end of media");
                proxy.dealloc(handle[0]);
            }
            case INSIDE_THE_CALLBACK -> assertTrue(ended.await(60, TimeUnit.SECONDS), "no end of media");
        }
    }

    @Test
    void twoHundredCyclesLeaveNothingBehind() throws Exception {
        Path shortSine = Sound.sine(dir, "short.wav", 700, 0.05);
        List<WeakReference<Object>> warmup = new ArrayList<>();
        for (Release r : Release.values()) cycle(shortSine, r, warmup);
        Thread.sleep(200);
        int threads = OsThreads.withoutJvmWorkers(), fds = count("/proc/self/fd");

        List<WeakReference<Object>> refs = new ArrayList<>();
        Release[] releases = Release.values();
        for (int i = 0; i < CYCLES; i++) cycle(shortSine, releases[i % releases.length], refs);

        // A thread released from inside its own callback ends just after it, and a sound
        // server's connection closes once its thread has let go: both are waited for. The
        // JVM's GC and JIT workers are not counted, and two more of its own are allowed (a
        // cleaner, an attach listener); a leak per cycle would show as hundreds.
        int threadsAfter = -1, fdsAfter = -1;
        long deadline = System.nanoTime() + 60_000_000_000L;
        do {
            threadsAfter = OsThreads.withoutJvmWorkers();
            fdsAfter = count("/proc/self/fd");
            if (threadsAfter <= threads + 2 && fdsAfter <= fds) break;
            Thread.sleep(50);
        } while (System.nanoTime() < deadline);
        assertTrue(threadsAfter <= threads + 2, "threads " + threads + " -> " + threadsAfter);
        assertEquals(fds, fdsAfter, "file descriptors");
        assertTrue(Collected.eventually(refs), "a proxy or data source is still referenced");
    }
}
