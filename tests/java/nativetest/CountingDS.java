package nativetest;

import com.vmq.melotrax.pc.x.dS;
import java.util.function.IntUnaryOperator;

/** A data source over bytes that counts every call and can be told to misbehave. */
public class CountingDS extends dS {
    final byte[] bytes;
    int position;
    int reads, seeks, tells, sizes, closes;
    /** Given the count it would return, what read returns instead. */
    IntUnaryOperator readResult = IntUnaryOperator.identity();
    /** Added to the position seek reports. */
    long seekError;
    RuntimeException throwOnRead, throwOnSeek, throwOnTell, throwOnSize, throwOnClose;

    CountingDS(byte[] bytes) {
        this.bytes = bytes;
    }

    static byte[] sequence(int length) {
        byte[] b = new byte[length];
        for (int i = 0; i < length; i++) b[i] = (byte) (i * 7 + 1);
        return b;
    }

    @Override
    public int a(byte[] buffer) {
        reads++;
        if (throwOnRead != null) throw throwOnRead;
        int count = position >= bytes.length ? -1 : Math.min(buffer.length, bytes.length - position);
        int result = readResult.applyAsInt(count);
        if (result > 0) {
            System.arraycopy(bytes, position, buffer, 0, result);
            position += result;
        }
        return result;
    }

    @Override
    public long a(long target) {
        seeks++;
        if (throwOnSeek != null) throw throwOnSeek;
        position = (int) target;
        return target + seekError;
    }

    @Override
    public long a() {
        tells++;
        if (throwOnTell != null) throw throwOnTell;
        return position;
    }

    @Override
    public long b() {
        sizes++;
        if (throwOnSize != null) throw throwOnSize;
        return bytes.length;
    }

    @Override
    public void obf$a() {
        closes++;
        if (throwOnClose != null) throw throwOnClose;
    }
}
