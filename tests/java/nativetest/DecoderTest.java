package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.x.FileDS;
import com.vmq.melotrax.pc.x.dS;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The stream decoder through its exports, on files the ffmpeg command makes. */
class DecoderTest {
    static final int BLOCK = 32768;
    @TempDir static Path dir;
    static Path wav;
    final MacDecoderProxy proxy = new MacDecoderProxy();

    @BeforeAll
    static void makeWav() {
        wav = Fixtures.make(dir, "tone.wav", "-c:a pcm_s16le", false, 2);
    }

    /** Every block of the stream; checks the block rules on the way. */
    static byte[] decodeAll(MacDecoderProxy proxy, dS source) {
        long handle = proxy.doAlloc(source);
        try {
            ByteArrayOutputStream pcm = new ByteArrayOutputStream();
            byte[] block = new byte[BLOCK];
            int last = BLOCK;
            for (int n; (n = proxy.xy1(handle, block)) != -1; last = n) {
                assertEquals(BLOCK, last, "only the last block may be short");
                assertTrue(n > 0 && n <= BLOCK && n % 2 == 0, "block of " + n);
                pcm.write(block, 0, n);
            }
            assertEquals(-1, proxy.xy1(handle, block), "a read after the end");
            return pcm.toByteArray();
        } finally {
            proxy.xy2(handle, true);
            proxy.doDealloc(handle);
        }
    }

    static int largestDifference(byte[] a, byte[] b) {
        int worst = 0;
        for (int i = 0; i + 1 < Math.min(a.length, b.length); i += 2) {
            short x = (short) ((a[i] & 0xff) | (a[i + 1] << 8));
            short y = (short) ((b[i] & 0xff) | (b[i + 1] << 8));
            worst = Math.max(worst, Math.abs(x - y));
        }
        return worst;
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "s16.wav,      -c:a pcm_s16le,               false, 44100",
        "s24.wav,      -c:a pcm_s24le,               true, 44100",
        "f32.wav,      -c:a pcm_f32le,               false, 44100",
        "be.aiff,      -c:a pcm_s16be,               false, 44100",
        "sowt.aifc,    -f aiff -c:a pcm_s16le,       false, 44100",
        "pcm.caf,      -c:a pcm_s16le,               false, 44100",
        "lame.mp3,     -c:a libmp3lame -b:a 128k,    false, 44100",
        "mono.mp3,     -c:a libmp3lame -b:a 64k,     true, 44100",
        "aac.m4a,      -c:a aac -b:a 128k,           false, 44100",
        "adts.aac,     -c:a aac -b:a 128k -f adts,   false, 44100",
        "alac.m4a,     -c:a alac,                    false, 44100",
        "alac.caf,     -c:a alac,                    false, 44100",
        "lossless.flac, -c:a flac,                   false, 44100",
        "vorbis.ogg,   -c:a libvorbis -q:a 4,        false, 44100",
        "opus.ogg,     -c:a libopus -b:a 96k,        false, 48000",
    })
    void decodesAsTheFfmpegCommand(String name, String options, boolean mono, int rate) throws Exception {
        Path file = Fixtures.make(dir, name, options, mono, 3);
        byte[] expected = Fixtures.ffmpegPcm(file);
        byte[] pcm = decodeAll(proxy, new FileDS(file.toString()));
        // Same length at 16 bits: the source's channel count and rate (3 s, give or take
        // the codec's delay).
        assertEquals(expected.length, pcm.length);
        int frames = pcm.length / 2 / (mono ? 1 : 2);
        assertTrue(Math.abs(frames - 3 * rate) <= 2048, frames + " frames");
        // The same libraries and sample conversion as the command: equal, lossy formats too.
        assertEquals(0, largestDifference(expected, pcm));
        assertArrayEquals(expected, pcm);
    }

    @Test
    void fullBlocksThenTheRestThenMinusOneTwice() throws Exception {
        long handle = proxy.doAlloc(new FileDS(wav.toString()));
        byte[] block = new byte[BLOCK];
        int total = 2 * 44100 * 4;
        for (int i = 0; i < total / BLOCK; i++) assertEquals(BLOCK, proxy.xy1(handle, block));
        assertEquals(total % BLOCK, proxy.xy1(handle, block));
        assertEquals(-1, proxy.xy1(handle, block));
        assertEquals(-1, proxy.xy1(handle, block));
        proxy.xy2(handle, true);
        proxy.doDealloc(handle);
    }

    @Test
    void aSmallArrayFailsTheRead() throws Exception {
        long handle = proxy.doAlloc(new FileDS(wav.toString()));
        Exception e = assertThrows(Exception.class, () -> proxy.xy1(handle, new byte[1000]));
        assertEquals("DecoderRead failed", e.getMessage());
        proxy.xy2(handle, true);
        proxy.doDealloc(handle);
    }

    @Test
    void closingWithoutThenWithTheSourceClosesItOnce() throws Exception {
        CountingDS source = new CountingDS(Files.readAllBytes(wav));
        long handle = proxy.doAlloc(source);
        assertTrue(proxy.xy1(handle, new byte[BLOCK]) > 0);
        proxy.xy2(handle, false);
        assertEquals(0, source.closes);
        proxy.xy2(handle, true);
        proxy.xy2(handle, true);
        assertEquals(1, source.closes);
        proxy.doDealloc(handle);
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"tone.wav", "lame.mp3"})
    void aHostThatFailsWhileDecodingFailsTheRead(String name) throws Exception {
        Path file = name.endsWith(".wav") ? wav : Fixtures.make(dir, name, "-c:a libmp3lame -b:a 128k", false, 3);
        CountingDS source = new CountingDS(Files.readAllBytes(file));
        long handle = proxy.doAlloc(source);
        byte[] block = new byte[BLOCK];
        assertEquals(BLOCK, proxy.xy1(handle, block));
        source.throwOnRead = new IllegalStateException("network gone");
        Exception e = assertThrows(Exception.class, () -> {
            while (proxy.xy1(handle, block) != -1) {}
        });
        assertEquals("DecoderRead failed", e.getMessage());
        proxy.xy2(handle, true);
        proxy.doDealloc(handle);
        assertEquals(1, source.closes);
    }

    @Test
    void aReadAfterCloseFailsInsteadOfCrashing() throws Exception {
        long handle = proxy.doAlloc(new FileDS(wav.toString()));
        proxy.xy2(handle, true);
        Exception e = assertThrows(Exception.class, () -> proxy.xy1(handle, new byte[BLOCK]));
        assertEquals("DecoderRead failed", e.getMessage());
        proxy.doDealloc(handle);
    }

    @Test
    void aSourceWithoutSizeIsRefused() {
        Exception e = assertThrows(Exception.class, () -> SonelleCore.doAllocWithAnyObject(proxy, new LacksSize()));
        assertEquals("DecoderAllocation failed", e.getMessage());
    }

    @Test
    void sequentialDecodingNeverSeeksTheHost() throws Exception {
        Path mp3 = Fixtures.make(dir, "lame.mp3", "-c:a libmp3lame -b:a 128k", false, 3);
        CountingDS source = new CountingDS(Files.readAllBytes(mp3));
        long handle = proxy.doAlloc(source);
        int seeksWhileOpening = source.seeks;
        int bytes = 0;
        byte[] block = new byte[BLOCK];
        for (int n; (n = proxy.xy1(handle, block)) != -1; ) bytes += n;
        assertEquals(Fixtures.ffmpegPcm(mp3).length, bytes);
        assertEquals(seeksWhileOpening, source.seeks, "reading in order needs no seek");
        // Every read asks tell once, and once more after a seek.
        assertEquals(source.reads + source.seeks, source.tells);
        assertEquals(1, source.sizes, "size is asked once");
        proxy.xy2(handle, true);
        proxy.doDealloc(handle);
        assertEquals(1, source.closes);
    }

    static byte[] text() {
        return "Not audio at all, just a line of text.\n".repeat(300).getBytes(StandardCharsets.US_ASCII);
    }

    static byte[] randomBytes(int count) {
        byte[] b = new byte[count];
        new Random(42).nextBytes(b);
        return b;
    }

    @Test
    void whatIsNotAudioFailsCleanly() throws Exception {
        byte[] m4a = Files.readAllBytes(Fixtures.make(dir, "aac.m4a", "-c:a aac -b:a 128k", false, 3));
        Path fast = Fixtures.make(dir, "fast.m4a", "-c:a aac -b:a 128k -movflags +faststart", false, 3);
        byte[] faststart = Files.readAllBytes(fast);
        List<byte[]> inputs = List.of(randomBytes(3000), randomBytes(200000), text(), new byte[0],
            Arrays.copyOf(m4a, m4a.length / 2), Arrays.copyOf(faststart, faststart.length / 2));
        for (int i = 0; i < inputs.size(); i++) {
            CountingDS source = new CountingDS(inputs.get(i));
            Exception e = assertThrows(Exception.class, () -> decodeAll(proxy, source), "input " + i);
            // A failed doAlloc closes the stream itself; after a failed read xy2 does.
            assertEquals(1, source.closes, "input " + i);
            assertTrue(Set.of("DecoderAllocation failed", "DecoderRead failed").contains(e.getMessage()), e.getMessage());
        }
    }

    @Test
    void twoDecodersOnTwoThreadsDoNotMeet() throws Exception {
        Path mp3 = Fixtures.make(dir, "lame.mp3", "-c:a libmp3lame -b:a 128k", false, 3);
        Path m4a = Fixtures.make(dir, "aac.m4a", "-c:a aac -b:a 128k", false, 3);
        byte[] mp3Pcm = Fixtures.ffmpegPcm(mp3);
        byte[] m4aPcm = Fixtures.ffmpegPcm(m4a);
        for (int round = 0; round < 3; round++) {
            CompletableFuture<byte[]> a = CompletableFuture.supplyAsync(() -> decodeAll(new MacDecoderProxy(), file(mp3)));
            CompletableFuture<byte[]> b = CompletableFuture.supplyAsync(() -> decodeAll(new MacDecoderProxy(), file(m4a)));
            assertArrayEquals(mp3Pcm, a.join());
            assertArrayEquals(m4aPcm, b.join());
        }
    }

    static FileDS file(Path path) {
        try {
            return new FileDS(path.toString());
        } catch (Exception e) {
            throw new AssertionError(e);
        }
    }
}
