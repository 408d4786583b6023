package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.Test;

/** libSonelle's own routines: the hex dump and the exception it throws. */
class SonelleHelpersTest {
    static String dump(byte[] bytes, int length) {
        return new String(HelpersSonelle.dumpHex(bytes, length), StandardCharsets.US_ASCII);
    }

    static byte[] sequence(int count) {
        byte[] bytes = new byte[count];
        for (int i = 0; i < count; i++) bytes[i] = (byte) i;
        return bytes;
    }

    @Test
    void dumpOf33BytesBreaksAfter32WithADecimalIndex() {
        StringBuilder expected = new StringBuilder("\r\n00000000: ");
        for (int i = 0; i < 32; i++) expected.append(String.format("%02X ", i));
        expected.append("\r\n00000032: 20 \r\n\r\n");
        assertEquals(expected.toString(), dump(sequence(33), 33));
    }

    @Test
    void dumpOfNothingIsTheEmptyLine() {
        assertEquals("\r\n\r\n", dump(new byte[0], 0));
        assertEquals("\r\n\r\n", dump(sequence(4), -3));
    }

    @Test
    void dumpWritesUpperCaseDigits() {
        assertEquals("\r\n00000000: FF AB 00 \r\n\r\n", dump(new byte[] {(byte) 0xff, (byte) 0xab, 0}, 3));
    }

    @Test
    void throwExceptionThrowsAPlainExceptionWithTheMessage() {
        Exception thrown = assertThrows(Exception.class, () -> HelpersSonelle.throwWith("DecoderRead failed"));
        assertSame(Exception.class, thrown.getClass());
        assertEquals("DecoderRead failed", thrown.getMessage());
    }
}
