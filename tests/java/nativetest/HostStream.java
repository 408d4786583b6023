package nativetest;

import com.vmq.melotrax.pc.x.dS;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * A host stream as a socket or a download delivers it: at most `chunk` bytes per read,
 * and, once told, one read that blocks until the test lets it go (bytes not yet arrived).
 */
class HostStream extends dS {
    private final byte[] bytes;
    private final int chunk;
    private int position;
    final AtomicLong bytesRead = new AtomicLong();
    final AtomicInteger closes = new AtomicInteger();
    private volatile boolean blockNext;
    final CountDownLatch blocked = new CountDownLatch(1);
    private final CountDownLatch release = new CountDownLatch(1);
    final CountDownLatch unblocked = new CountDownLatch(1);
    /** Reads (and closes) that ran while a blocking read was still inside. */
    final AtomicInteger overlapping = new AtomicInteger();
    private final AtomicInteger inside = new AtomicInteger();

    HostStream(byte[] bytes, int chunk) {
        this.bytes = bytes;
        this.chunk = chunk;
    }

    /** The next read waits for release() before it delivers. */
    void blockNextRead() {
        blockNext = true;
    }

    /** Lets the blocked read deliver. */
    void release() {
        release.countDown();
    }

    @Override
    public int a(byte[] buffer) {
        if (inside.incrementAndGet() > 1) overlapping.incrementAndGet();
        try {
            if (blockNext) {
                blockNext = false;
                blocked.countDown();
                awaitRelease();
                unblocked.countDown();
            }
            synchronized (this) {
                if (position >= bytes.length) return -1;
                int count = Math.min(Math.min(buffer.length, chunk), bytes.length - position);
                System.arraycopy(bytes, position, buffer, 0, count);
                position += count;
                bytesRead.addAndGet(count);
                return count;
            }
        } finally {
            inside.decrementAndGet();
        }
    }

    @Override
    public synchronized long a(long target) {
        position = (int) Math.max(0, Math.min(target, bytes.length));
        return position;
    }

    @Override
    public synchronized long a() {
        return position;
    }

    @Override
    public long b() {
        return bytes.length;
    }

    @Override
    public void obf$a() {
        if (inside.get() > 0) overlapping.incrementAndGet();
        closes.incrementAndGet();
    }

    private void awaitRelease() {
        try {
            // A test that never releases (it failed) lets the reader go in the end.
            release.await(120, java.util.concurrent.TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
