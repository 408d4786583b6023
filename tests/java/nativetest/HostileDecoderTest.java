package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The decoder's exports with data sources that throw, answer nonsense, lie or block, from
 * the first call or part-way: a clear exception or the whole stream, never a crash or a
 * hang, and every global reference released.
 */
class HostileDecoderTest {
    @TempDir static Path dir;
    static byte[] wav, mp3;

    @BeforeAll
    static void media() throws Exception {
        wav = Files.readAllBytes(Fixtures.make(dir, "tone.wav", "-c:a pcm_s16le", false, 2));
        mp3 = Files.readAllBytes(Fixtures.make(dir, "tone.mp3", "-c:a libmp3lame -b:a 128k", false, 10));
    }

    /** What the host sees: "alloc failed", "read failed", or "decoded N" (PCM bytes). */
    static String decode(HostileSource source, boolean atOpen) {
        MacDecoderProxy proxy = new MacDecoderProxy();
        long handle;
        try {
            handle = proxy.doAlloc(source);
            if (!atOpen) source.arm();
        } catch (Exception e) {
            assertEquals("DecoderAllocation failed", e.getMessage());
            return "alloc failed";
        }
        String outcome;
        try {
            long total = 0;
            byte[] block = new byte[32768];
            for (int n; (n = proxy.xy1(handle, block)) != -1; ) total += n;
            outcome = "decoded " + total;
        } catch (Exception e) {
            assertEquals("DecoderRead failed", e.getMessage());
            outcome = "read failed";
        }
        proxy.xy2(handle, true);
        proxy.doDealloc(handle);
        assertEquals(1, source.closes.get(), "the source was closed once");
        return outcome;
    }

    @ParameterizedTest(name = "{0} {1} from {2}")
    @CsvSource({
        "tone.wav, NONE,           open,     decoded 352800",
        "tone.wav, READ_THROWS,    open,     alloc failed",
        "tone.wav, READ_THROWS,    decoding, read failed",
        "tone.wav, READ_NEGATIVE,  open,     alloc failed",
        "tone.wav, READ_NEGATIVE,  decoding, read failed",
        "tone.wav, READ_TOO_MANY,  open,     alloc failed",
        "tone.wav, READ_TOO_MANY,  decoding, read failed",
        "tone.wav, READ_BLOCKS,    decoding, decoded 352800",
        "tone.wav, SEEK_THROWS,    open,     alloc failed",
        "tone.wav, SEEK_ELSEWHERE, open,     alloc failed",
        "tone.wav, TELL_THROWS,    open,     alloc failed",
        "tone.wav, TELL_LIES,      open,     decoded 352800",
        "tone.wav, SIZE_THROWS,    open,     alloc failed",
        // A negative or impossible size is no size: the stream is read to its end.
        "tone.wav, SIZE_NEGATIVE,  open,     decoded 352800",
        "tone.wav, SIZE_HUGE,      open,     decoded 352800",
        // The first size told holds; the rest of the stream is not looked for.
        "tone.wav, SIZE_CHANGES,   open,     decoded 177356",
        "tone.wav, CLOSE_THROWS,   open,     decoded 352800",
        "tone.mp3, NONE,           open,     decoded 1764000",
        "tone.mp3, READ_THROWS,    open,     alloc failed",
        "tone.mp3, READ_THROWS,    decoding, read failed",
        "tone.mp3, READ_NEGATIVE,  decoding, read failed",
        "tone.mp3, READ_TOO_MANY,  decoding, read failed",
        "tone.mp3, READ_BLOCKS,    decoding, decoded 1764000",
        "tone.mp3, SEEK_THROWS,    open,     alloc failed",
        // Read from the start without seeking, the lie is never heard.
        "tone.mp3, SEEK_ELSEWHERE, open,     decoded 1764000",
        "tone.mp3, TELL_LIES,      open,     decoded 1764000",
        // Without a size the encoder's padding at the end is not known and is decoded too.
        "tone.mp3, SIZE_NEGATIVE,  open,     decoded 1765052",
        "tone.mp3, SIZE_HUGE,      open,     decoded 1765052",
        "tone.mp3, CLOSE_THROWS,   open,     decoded 1764000",
    })
    void aHostileSourceGivesAClearOutcome(String file, HostileSource.Fault fault, String when, String expected)
        throws Exception {
        byte[] bytes = file.endsWith(".wav") ? wav : mp3;
        int refs = GlobalRefs.count();
        String outcome = assertTimeoutPreemptively(Duration.ofSeconds(60),
            () -> decode(new HostileSource(bytes, fault, when.equals("open")), when.equals("open")));
        assertEquals(expected, outcome);
        assertTrue(GlobalRefs.settleTo(refs), "global references left behind");
    }
}
