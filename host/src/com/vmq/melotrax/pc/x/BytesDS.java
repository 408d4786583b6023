package com.vmq.melotrax.pc.x;

/** A data source over bytes in memory, such as a finished download. */
public class BytesDS extends dS {
    private final byte[] bytes;
    private int position;
    private boolean closed;

    public BytesDS(byte[] bytes) {
        this.bytes = bytes;
    }

    @Override
    public int a(byte[] buffer) {
        if (position >= bytes.length) return -1;
        int count = Math.min(buffer.length, bytes.length - position);
        System.arraycopy(bytes, position, buffer, 0, count);
        position += count;
        return count;
    }

    @Override
    public long a(long target) {
        position = (int) Math.max(0, Math.min(target, bytes.length));
        return position;
    }

    @Override
    public long a() {
        return position;
    }

    @Override
    public long b() {
        return bytes.length;
    }

    @Override
    public void obf$a() {
        closed = true;
    }

    public boolean isClosed() {
        return closed;
    }
}
