package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Seeking in a 60-minute file: each second carries its own tone (one of 32), so what the
 * sink hears after a seek tells where the player went.
 */
class PlayerLongFileTest {
    static final int TONES = 32;
    @TempDir static Path dir;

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

    /** The MP3 given a VBRI header in its Xing header's place, by the build's fixture tool. */
    static Path withVbriHeader(Path xing, String name) {
        Path out = dir.resolve(name);
        Sound.run(List.of(System.getenv("VBRI_FIXTURE"), xing.toString(), out.toString()));
        return out;
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"long.wav, -c:a pcm_s16le", "long.flac, -c:a flac", "xing.mp3, -c:a libmp3lame -b:a 32k",
                "cbr.mp3, -c:a libmp3lame -b:a 32k -write_xing 0", "long.m4a, -c:a aac -b:a 32k",
                "long.aac, -c:a aac -b:a 32k -f adts", "long.ogg, -c:a libvorbis -q:a 0",
                "opus.ogg, -c:a libopus -b:a 16k", "vbr.mp3, -c:a libmp3lame -q:a 6",
                "long.vbri.mp3, -c:a libmp3lame -q:a 6", "long.caf, -c:a alac"})
    void aSeekTo1And30And59MinutesPlaysThatSecond(String name, String options) throws Exception {
        String expression = "0.25*sin(2*PI*(300+25*mod(floor(t)\\,32))*t)";
        String[] args = ("-f lavfi -i aevalsrc=" + expression + ":d=3600:s=8000 " + options).split(" ");
        Path file = name.contains(".vbri.") ? withVbriHeader(Sound.make(dir, "xing-" + name, args), name)
                                            : Sound.make(dir, name, args);
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(file)) {
            // Packets times their frames: the encoder delay and padding count too, and an ALAC
            // file's last packet as a whole one (4096 frames: 512 ms at this rate).
            assertEquals(3600_000, p.proxy.getDuration(p.handle), name.endsWith(".caf") ? 520 : 200);
            p.proxy.play(p.handle);
            Thread.sleep(300);
            int[] marks = new int[3], positions = new int[3], targets = {60_000, 1_800_000, 3_540_000};
            for (int i = 0; i < targets.length; i++) {
                p.proxy.setPlayTime(p.handle, targets[i]);
                // Where it plays once it sounds.
                long deadline = System.nanoTime() + 10 * 1_000_000_000L;
                while (p.proxy.getPlayTime(p.handle) < targets[i] + 250 && System.nanoTime() < deadline)
                    Thread.sleep(5);
                marks[i] = recorder.frames();
                Thread.sleep(200);
                positions[i] = p.proxy.getPlayTime(p.handle);
            }
            Sound.Recording rec = recorder.stop();
            for (int i = 0; i < targets.length; i++) {
                int second = targets[i] / 1000;
                assertTrue(positions[i] >= targets[i] + 400 && positions[i] < targets[i] + 700,
                           "position " + positions[i] + " after the seek to " + targets[i]);
                assertEquals(second % TONES, secondHeard(rec, marks[i], marks[i] + Sound.RATE / 8),
                             "the tone heard after the seek to " + second + " s");
            }
        }
    }
}
