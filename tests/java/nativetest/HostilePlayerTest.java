package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The player's exports with data sources that throw, answer nonsense, lie or block, from
 * the first call or while it plays: handle 0, an end of media with the failure's status,
 * or the whole file; never a crash or a hang, and every global reference released.
 * Opening reads the first seconds: "playing" arms the fault after createPlayer.
 */
class HostilePlayerTest {
    @TempDir static Path dir;
    static byte[] wav, mp3;

    @BeforeAll
    static void media() throws Exception {
        wav = Files.readAllBytes(Fixtures.make(dir, "tone.wav", "-c:a pcm_s16le", false, 1.5));
        // Longer than the player reads ahead, so that a fault armed after the start is met.
        mp3 = Files.readAllBytes(Fixtures.make(dir, "tone.mp3", "-c:a libmp3lame -b:a 128k", false, 8));
    }

    /** "no player", "ended 0" (played through) or "ended failed" (another status). */
    static String play(HostileSource source, boolean atOpen) throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        CountDownLatch ended = new CountDownLatch(1);
        AtomicInteger status = new AtomicInteger();
        proxy.setEndOfMediaListener((player, s, text) -> {
            status.set(s);
            ended.countDown();
        });
        long handle = proxy.createPlayer(source);
        if (handle == 0) return "no player";
        try {
            if (!atOpen) source.arm();
            // Every export on the way, as a host drives a track: seek, play, volume, times.
            proxy.setPlayTime(handle, 200);
            proxy.doSetVolume(handle, 40);
            proxy.play(handle);
            assertTrue(proxy.getDuration(handle) >= 0);
            assertTrue(ended.await(60, TimeUnit.SECONDS), "no end of media");
            assertTrue(proxy.getPlayTime(handle) >= 0);
            return status.get() == 0 ? "ended 0" : "ended failed";
        } finally {
            proxy.dealloc(handle);
        }
    }

    @ParameterizedTest(name = "{0} {1} from {2}")
    @CsvSource({
        "tone.wav, NONE,           open,     ended 0",
        "tone.wav, READ_THROWS,    open,     no player",
        "tone.wav, READ_THROWS,    playing,  ended failed",
        "tone.wav, READ_NEGATIVE,  open,     no player",
        "tone.wav, READ_NEGATIVE,  playing,  ended failed",
        "tone.wav, READ_TOO_MANY,  open,     no player",
        "tone.wav, READ_TOO_MANY,  playing,  ended failed",
        "tone.wav, READ_BLOCKS,    playing,  ended 0",
        "tone.wav, SEEK_THROWS,    open,     no player",
        "tone.wav, SEEK_THROWS,    playing,  ended failed",
        "tone.wav, SEEK_ELSEWHERE, open,     no player",
        "tone.wav, SEEK_ELSEWHERE, playing,  ended failed",
        "tone.wav, TELL_THROWS,    open,     no player",
        "tone.wav, TELL_LIES,      open,     ended 0",
        "tone.wav, SIZE_THROWS,    open,     no player",
        "tone.wav, SIZE_NEGATIVE,  open,     ended 0",
        "tone.wav, SIZE_HUGE,      open,     ended 0",
        "tone.wav, SIZE_CHANGES,   open,     ended 0",
        "tone.wav, CLOSE_THROWS,   open,     ended 0",
        "tone.mp3, READ_THROWS,    playing,  ended failed",
        "tone.mp3, READ_TOO_MANY,  playing,  ended failed",
    })
    void aHostileSourceGivesAClearOutcome(String file, HostileSource.Fault fault, String when, String expected)
        throws Exception {
        byte[] bytes = file.endsWith(".wav") ? wav : mp3;
        int refs = GlobalRefs.count();
        HostileSource source = new HostileSource(bytes, fault, when.equals("open"));
        String outcome = assertTimeoutPreemptively(Duration.ofSeconds(60), () -> play(source, when.equals("open")));
        assertEquals(expected, outcome);
        // Without a player the host keeps its source: nothing closes it for the host.
        assertEquals(outcome.equals("no player") ? 0 : 1, source.closes.get(), "closes of the source");
        assertTrue(GlobalRefs.settleTo(refs), "global references left behind");
    }
}
