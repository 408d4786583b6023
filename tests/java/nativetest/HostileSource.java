package nativetest;

import com.vmq.melotrax.pc.x.dS;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A data source over real media that misbehaves in one way, from the first call or once
 * the test arms it: it throws, answers nonsense, lies or blocks once.
 */
final class HostileSource extends dS {
    enum Fault {
        NONE, READ_THROWS, READ_NEGATIVE, READ_TOO_MANY, READ_BLOCKS, SEEK_THROWS, SEEK_ELSEWHERE,
        TELL_THROWS, TELL_LIES, SIZE_THROWS, SIZE_NEGATIVE, SIZE_HUGE, SIZE_CHANGES, CLOSE_THROWS
    }

    static final long BLOCK_MILLIS = 3000;

    private final byte[] bytes;
    private final Fault fault;
    private volatile boolean armedNow;
    private int position;
    private long sizeCalls;
    private volatile boolean blocked;
    final AtomicInteger closes = new AtomicInteger();

    /** atOpen: misbehaves from the first call; else from arm() on. */
    HostileSource(byte[] bytes, Fault fault, boolean atOpen) {
        this.bytes = bytes;
        this.fault = fault;
        this.armedNow = atOpen;
    }

    void arm() {
        armedNow = true;
    }

    private boolean armed(Fault which) {
        return fault == which && armedNow;
    }

    @Override
    public int a(byte[] buffer) {
        if (armed(Fault.READ_THROWS)) throw new IllegalStateException("read broke");
        if (armed(Fault.READ_NEGATIVE)) return -7;
        if (armed(Fault.READ_BLOCKS) && !blocked) {
            blocked = true;  // once: bytes that are late, not gone
            sleep(BLOCK_MILLIS);
        }
        synchronized (this) {
            if (position >= bytes.length) return -1;
            int count = Math.min(buffer.length, bytes.length - position);
            System.arraycopy(bytes, position, buffer, 0, count);
            position += count;
            return armed(Fault.READ_TOO_MANY) ? buffer.length + 4096 : count;
        }
    }

    @Override
    public long a(long target) {
        if (armed(Fault.SEEK_THROWS)) throw new IllegalStateException("seek broke");
        synchronized (this) {
            position = (int) Math.max(0, Math.min(target, bytes.length));
            return armed(Fault.SEEK_ELSEWHERE) ? position / 2 + 1 : position;
        }
    }

    @Override
    public synchronized long a() {
        if (armed(Fault.TELL_THROWS)) throw new IllegalStateException("tell broke");
        return armed(Fault.TELL_LIES) ? bytes.length * 3L + 17 : position;
    }

    @Override
    public synchronized long b() {
        if (armed(Fault.SIZE_THROWS)) throw new IllegalStateException("size broke");
        if (armed(Fault.SIZE_NEGATIVE)) return -12345;
        if (armed(Fault.SIZE_HUGE)) return Long.MAX_VALUE / 3;
        if (armed(Fault.SIZE_CHANGES)) return bytes.length / 2 + 997 * ++sizeCalls;
        return bytes.length;
    }

    @Override
    public void obf$a() {
        closes.incrementAndGet();
        if (fault == Fault.CLOSE_THROWS) throw new IllegalStateException("close broke");
    }

    private static void sleep(long millis) {
        try {
            Thread.sleep(millis);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
