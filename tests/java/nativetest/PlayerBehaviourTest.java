package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.BytesDS;
import java.lang.ref.WeakReference;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Random;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The exports' contract: handles, states, statuses, the volume, failing sources. */
class PlayerBehaviourTest {
    @TempDir static Path dir;
    static Path steps;

    @BeforeAll
    static void media() {
        steps = Sound.steps(dir, "steps.wav");
    }

    @Test
    void aZeroHandleDoesNothing() throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        proxy.play(0);
        proxy.pause(0);
        proxy.setPlayTime(0, 1000);
        proxy.doSetVolume(0, 50);
        assertEquals(0, proxy.getDuration(0));
        assertEquals(0, proxy.getPlayTime(0));
        assertEquals(0, proxy.doGetVolume(0));
        proxy.dealloc(0);
    }

    @Test
    void pauseBeforePlayThrowsWithStatusMinusOne() throws Exception {
        try (Playing p = new Playing(steps)) {
            Exception e = assertThrows(Exception.class, () -> p.proxy.pause(p.handle));
            assertSame(Exception.class, e.getClass());
            assertEquals("MacPlayerProxy_pause failed with err=-1", e.getMessage());
            // Still ready: it plays afterwards, and a second play changes nothing: the time
            // goes on from where it was instead of starting again.
            p.proxy.play(p.handle);
            int before = p.awaitPlayTime(400, 60);
            p.proxy.play(p.handle);
            int after = p.proxy.getPlayTime(p.handle);
            assertTrue(after >= before, "the second play restarted: " + before + " then " + after);
            p.awaitPlayTime(before + 300, 60);
            p.proxy.pause(p.handle);
            p.proxy.pause(p.handle);  // paused already: nothing to do
        }
    }

    @Test
    void durationOf441000FramesAt44100IsTenSeconds() throws Exception {
        try (Playing p = new Playing(steps)) {
            assertEquals(10000, p.proxy.getDuration(p.handle));
            assertEquals(0, p.proxy.getPlayTime(p.handle));
        }
    }

    @ParameterizedTest(name = "set {0} -> get {1}")
    @CsvSource({"150, 100", "-5, 0", "50, 50", "100, 100", "0, 0", "1, 1", "99, 99"})
    void volumeClampsAndRoundTrips(int set, int expected) throws Exception {
        try (Playing p = new Playing(steps)) {
            assertEquals(100, p.proxy.doGetVolume(p.handle), "starts at full volume");
            p.proxy.doSetVolume(p.handle, set);
            assertEquals(expected, p.proxy.doGetVolume(p.handle));
        }
    }

    @Test
    void everyPercentRoundTrips() throws Exception {
        try (Playing p = new Playing(steps)) {
            for (int percent = 0; percent <= 100; percent++) {
                p.proxy.doSetVolume(p.handle, percent);
                assertEquals(percent, p.proxy.doGetVolume(p.handle));
            }
        }
    }

    @Test
    void halfVolumeHalvesWhatIsHeard() throws Exception {
        Path sine = Sound.sine(dir, "sine.wav", 1000, 1);
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(sine)) {
            p.proxy.doSetVolume(p.handle, 50);
            p.proxy.play(p.handle);
            assertTrue(p.awaitEnd(60));
            Sound.Recording rec = recorder.stop();
            int first = rec.firstSound(0, 0, 0.005), last = rec.lastSound(0, 0.005);
            assertEquals(0.0625, rec.tone(0, first + 1000, last - 1000, 1000), 0.004);
        }
    }

    @Test
    void aSourceLackingAMethodGivesZeroAndIsReleased() throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        LacksSize source = new LacksSize();
        WeakReference<Object> sourceRef = new WeakReference<>(source);
        WeakReference<Object> proxyRef = new WeakReference<>(proxy);
        assertEquals(0, PlayerHooks.createPlayerWith(proxy, source));
        source = null;
        proxy = null;
        assertTrue(Collected.eventually(sourceRef, proxyRef), "a global reference was kept");
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"noise", "empty", "wav-header-only", "truncated-wav", "truncated-mp3"})
    void aBrokenFileGivesZeroOrPlaysWhatItHasAndEnds(String kind) throws Exception {
        byte[] bytes = broken(kind);
        MacPlayerProxy proxy = new MacPlayerProxy();
        BytesDS source = new BytesDS(bytes);
        java.util.concurrent.CountDownLatch ended = new java.util.concurrent.CountDownLatch(1);
        proxy.setEndOfMediaListener((player, status, text) -> ended.countDown());
        long handle = proxy.createPlayer(source);
        if (handle != 0) {
            proxy.play(handle);
            assertTrue(ended.await(60, java.util.concurrent.TimeUnit.SECONDS), "it never ended");
            proxy.dealloc(handle);
            assertTrue(source.isClosed(), "dealloc closes the host's stream");
        }
        if (kind.equals("noise") || kind.equals("empty")) assertEquals(0, handle);
    }

    @Test
    void aReadFailureWhilePlayingEndsWithItsStatus() throws Exception {
        byte[] wav = Files.readAllBytes(steps);
        // Once opened, fails when the player reads past the first second.
        java.util.concurrent.atomic.AtomicBoolean broken = new java.util.concurrent.atomic.AtomicBoolean();
        BytesDS failing = new BytesDS(wav) {
            @Override
            public int a(byte[] buffer) {
                if (broken.get() && a() > 44 + 2 * Sound.RATE) throw new IllegalStateException("disk gone");
                return super.a(buffer);
            }
        };
        MacPlayerProxy proxy = new MacPlayerProxy();
        java.util.concurrent.CompletableFuture<int[]> end = new java.util.concurrent.CompletableFuture<>();
        java.util.concurrent.atomic.AtomicReference<String> text = new java.util.concurrent.atomic.AtomicReference<>();
        proxy.setEndOfMediaListener((player, status, t) -> {
            text.set(t);
            end.complete(new int[] {status});
        });
        long handle = proxy.createPlayer(failing);
        assertNotEquals(0, handle);
        broken.set(true);
        try {
            proxy.play(handle);
            int status = end.get(8, java.util.concurrent.TimeUnit.SECONDS)[0];
            assertNotEquals(0, status, "a failed read ended like a finished file");
            assertEquals(statusText(status), text.get());
            assertTrue(proxy.getPlayTime(handle) < 1500, "played past what could be read");
        } finally {
            proxy.dealloc(handle);
        }
    }

    /** The four characters when all are printable, else the decimal status. */
    static String statusText(int status) {
        char[] chars = new char[4];
        for (int i = 0; i < 4; i++) {
            chars[i] = (char) ((status >>> (24 - 8 * i)) & 0xff);
            if (chars[i] < 0x20 || chars[i] > 0x7e) return Integer.toString(status);
        }
        return new String(chars);
    }

    static byte[] broken(String kind) throws Exception {
        switch (kind) {
            case "noise": {
                byte[] b = new byte[100_000];
                new Random(4).nextBytes(b);
                return b;
            }
            case "empty": return new byte[0];
            case "wav-header-only": return Arrays.copyOf(Files.readAllBytes(steps), 44);
            case "truncated-wav": return Arrays.copyOf(Files.readAllBytes(steps), 44 + 2 * 22050 + 1);
            default: {
                Path mp3 = Sound.make(dir, "t.mp3", "-f", "lavfi", "-i", "sine=f=500:d=3", "-b:a", "128k");
                byte[] b = Files.readAllBytes(mp3);
                return Arrays.copyOf(b, b.length / 3 + 77);
            }
        }
    }
}
