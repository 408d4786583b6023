package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The decoder on host streams that deliver a little at a time, and on odd headers. */
class HostStreamTest {
    @TempDir static Path dir;
    final MacDecoderProxy proxy = new MacDecoderProxy();

    @ParameterizedTest(name = "{0} at most {2} bytes a read")
    @CsvSource({
        "s16.wav,   -c:a pcm_s16le,          700",
        "be.aiff,   -c:a pcm_s16be,          700",
        "lame.mp3,  -c:a libmp3lame -b:a 128k, 700",
        "aac.m4a,   -c:a aac -b:a 128k,      700",
        "lossless.flac, -c:a flac,           700",
        "s16.wav,   -c:a pcm_s16le,          1",
        "be.aiff,   -c:a pcm_s16be,          1",
        "lame.mp3,  -c:a libmp3lame -b:a 128k, 1",
        "aac.m4a,   -c:a aac -b:a 128k,      1",
        "lossless.flac, -c:a flac,           1",
    })
    void aStreamDeliveringLittleAtATimeDecodesAsAPlainOne(String name, String options, int chunk)
        throws Exception {
        Path file = Fixtures.make(dir, name, options, false, 1);
        byte[] plain = DecoderTest.decodeAll(proxy, new FileDS(file.toString()));
        HostStream chunked = new HostStream(Files.readAllBytes(file), chunk);
        byte[] pcm = DecoderTest.decodeAll(proxy, chunked);
        assertTrue(plain.length > 44100 * 4 * 9 / 10, plain.length + " bytes from the plain source");
        assertArrayEquals(plain, pcm);
        assertEquals(1, chunked.closes.get());
    }

    /** A PCM WAV header and four frames of 8-bit samples with this many channels. */
    static byte[] wideWav(int channels) {
        int blockAlign = channels, rate = 8000, data = 4 * blockAlign;
        ByteBuffer b = ByteBuffer.allocate(44 + data).order(ByteOrder.LITTLE_ENDIAN);
        b.put("RIFF".getBytes()).putInt(36 + data).put("WAVE".getBytes());
        b.put("fmt ".getBytes()).putInt(16).putShort((short) 1).putShort((short) channels);
        b.putInt(rate).putInt(rate * blockAlign).putShort((short) blockAlign).putShort((short) 8);
        b.put("data".getBytes()).putInt(data);
        return b.array();
    }

    @Test
    void aFrameWiderThanABlockFailsAllocation() {
        // 65,535 channels at 16 bits: 131,070 bytes a frame, no whole frame in 32,768 (and
        // more channels than any recording: the file service refuses it as it opens).
        BytesDS source = new BytesDS(wideWav(65535));
        Exception e = assertThrows(Exception.class, () -> proxy.doAlloc(source));
        assertEquals("DecoderAllocation failed", e.getMessage());
        assertTrue(source.isClosed(), "the failed allocation closes the stream");
        // Narrow enough for a block: the same header opens and decodes its four frames.
        byte[] pcm = DecoderTest.decodeAll(proxy, new BytesDS(wideWav(8)));
        assertEquals(4 * 8 * 2, pcm.length);
    }
}
