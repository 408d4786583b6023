package nativetest;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/** One player on one file, with what its end-of-media calls brought. */
final class Playing implements AutoCloseable {
    record EndOfMedia(int status, String text, Thread thread, StackTraceElement[] stack, long nanos) {}

    final MacPlayerProxy proxy = new MacPlayerProxy();
    final FileDS source;
    final long handle;
    final List<EndOfMedia> ends = new CopyOnWriteArrayList<>();
    private final CountDownLatch ended = new CountDownLatch(1);
    private boolean released;

    Playing(Path file) throws IOException {
        source = new FileDS(file.toString());
        proxy.setEndOfMediaListener((player, status, text) -> {
            ends.add(new EndOfMedia(status, text, Thread.currentThread(),
                                    Thread.currentThread().getStackTrace(), System.nanoTime()));
            ended.countDown();
        });
        handle = proxy.createPlayer(source);
        if (handle == 0) throw new AssertionError("createPlayer gave 0 for " + file);
    }

    /** Waits until the play time reaches `millis`; the play time then. Fails after `seconds`. */
    int awaitPlayTime(int millis, double seconds) throws Exception {
        return awaitPlayTime(proxy, handle, millis, seconds);
    }

    /** As awaitPlayTime, for any player. */
    static int awaitPlayTime(MacPlayerProxy proxy, long handle, int millis, double seconds) throws Exception {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        int now;
        while ((now = proxy.getPlayTime(handle)) < millis) {
            if (System.nanoTime() > deadline) throw new AssertionError("play time " + now + ", never " + millis);
            Thread.sleep(10);
        }
        return now;
    }

    boolean awaitEnd(double seconds) throws InterruptedException {
        return ended.await((long) (seconds * 1000), TimeUnit.MILLISECONDS);
    }

    @Override
    public void close() {
        if (released) return;
        released = true;
        proxy.dealloc(handle);
    }
}
