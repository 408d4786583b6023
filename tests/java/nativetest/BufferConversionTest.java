package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.nio.ByteBuffer;
import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** Byte arrays out of native data, and direct buffers into it. */
class BufferConversionTest {
    @Test
    void emptyOrMissingDataGivesNullNotAnEmptyArray() {
        assertNull(HelpersDiscwright.byteArrayOf(0));
        assertNull(HelpersDiscwright.byteArrayOf(-1));
        assertNull(HelpersPagelet.byteArrayOf(0));
    }

    @Test
    void dataIsCopiedByteForByte() {
        assertArrayEquals(new byte[] {1, 8, 15, 22, 29}, HelpersDiscwright.byteArrayOf(5));
        assertArrayEquals(new byte[] {1, 8, 15}, HelpersPagelet.byteArrayOf(3));
    }

    static ByteBuffer directBuffer(int capacity) {
        ByteBuffer buffer = ByteBuffer.allocateDirect(capacity);
        for (int i = 0; i < capacity; i++) buffer.put(i, (byte) (100 + i));
        return buffer;
    }

    static byte[] firstBytes(int count) {
        byte[] expected = new byte[count];
        for (int i = 0; i < count; i++) expected[i] = (byte) (100 + i);
        return expected;
    }

    @Test
    void directBufferIsReadFromItsStartUpToItsLimitWhateverItsPosition() {
        ByteBuffer buffer = directBuffer(32);
        buffer.limit(10).position(4);
        assertArrayEquals(firstBytes(10), HelpersDiscwright.nativeBuffer(buffer));
        assertArrayEquals(firstBytes(10), HelpersCinelet.nativeBuffer(buffer));
        // The cached limit method serves later buffers of other sizes.
        ByteBuffer other = directBuffer(64);
        other.limit(50);
        assertArrayEquals(firstBytes(50), HelpersDiscwright.nativeBuffer(other));
        other.limit(0);
        assertArrayEquals(new byte[0], HelpersDiscwright.nativeBuffer(other));
    }

    @Test
    void nullOrHeapBufferGivesNoData() {
        assertNull(HelpersDiscwright.nativeBuffer(null));
        // A heap buffer has no native address.
        assertNull(HelpersDiscwright.nativeBuffer(ByteBuffer.wrap(new byte[8])));
        assertNull(HelpersCinelet.nativeBuffer(ByteBuffer.wrap(new byte[8])));
        assertArrayEquals(firstBytes(3), Arrays.copyOf(HelpersCinelet.nativeBuffer(directBuffer(3)), 3));
    }
}
