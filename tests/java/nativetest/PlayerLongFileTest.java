package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Seeking in a 60-minute file: each second carries its own tone (one of 32), so what the
 * sink hears after a seek tells where the player went.
 */
class PlayerLongFileTest {
    static final int TONES = LongFiles.TONES;

    static double toneOf(int second) {
        return 300 + 25 * (second % TONES);
    }

    /** The second (mod TONES) whose tone is strongest in [from, to) of the recording. */
    static int secondHeard(Sound.Recording rec, int from, int to) {
        int best = -1;
        double strongest = 0;
        for (int k = 0; k < TONES; k++) {
            double a = rec.tone(0, from, to, toneOf(k));
            if (a > strongest) {
                strongest = a;
                best = k;
            }
        }
        return best;
    }

    static Stream<String> names() {
        return Arrays.stream(LongFiles.CASES).map(c -> c[0]);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("names")
    void aSeekTo1And30And59MinutesPlaysThatSecond(String name) throws Exception {
        Path file = LongFiles.file(name);
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(file)) {
            // Packets times their frames: the encoder delay and padding count too, and an ALAC
            // file's last packet as a whole one (4096 frames: 512 ms at this rate).
            assertEquals(3600_000, p.proxy.getDuration(p.handle), name.endsWith(".caf") ? 520 : 200);
            p.proxy.play(p.handle);
            Thread.sleep(300);
            int[] marks = new int[3], positions = new int[3], later = new int[3], targets = {60_000, 1_800_000, 3_540_000};
            long[] elapsed = new long[3];
            for (int i = 0; i < targets.length; i++) {
                long seeked = System.nanoTime();
                p.proxy.setPlayTime(p.handle, targets[i]);
                // Where it plays once it sounds.
                long deadline = seeked + 60 * 1_000_000_000L;
                int position;
                while ((position = p.proxy.getPlayTime(p.handle)) < targets[i] + 250 && System.nanoTime() < deadline)
                    Thread.sleep(5);
                elapsed[i] = (System.nanoTime() - seeked) / 1_000_000;
                positions[i] = position;
                marks[i] = recorder.frames();
                Thread.sleep(200);
                later[i] = p.proxy.getPlayTime(p.handle);
            }
            Sound.Recording rec = recorder.stop();
            for (int i = 0; i < targets.length; i++) {
                int second = targets[i] / 1000;
                // Played from the target on: past it, but no further than the time since the
                // seek allows (a busy machine may be slow to get there, never fast), and on.
                assertTrue(positions[i] >= targets[i] + 250 && positions[i] <= targets[i] + elapsed[i] + 100,
                           "position " + positions[i] + " " + elapsed[i] + " ms after the seek to " + targets[i]);
                assertTrue(later[i] > positions[i], "position " + later[i] + " 200 ms after " + positions[i]);
                assertEquals(second % TONES, secondHeard(rec, marks[i], marks[i] + Sound.RATE / 8),
                             "the tone heard after the seek to " + second + " s");
            }
        }
    }
}
