package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * What comes out of the sound server's null sink when files are played: recorded from
 * its monitor and analysed here.
 */
class PlayerPlaybackTest {
    static final double SILENT = 0.01;
    @TempDir static Path dir;
    static Path steps;

    @BeforeAll
    static void media() {
        steps = Sound.steps(dir, "steps.wav");
    }

    @Test
    void aSineComesOutAtItsFrequencyLevelAndLengthAndEndsOnce() throws Exception {
        Path sine = Sound.sine(dir, "sine.wav", 1000, 3);
        Sound.Recording rec;
        Playing p;
        long started;
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing playing = new Playing(sine)) {
            p = playing;
            started = System.nanoTime();
            playing.proxy.play(playing.handle);
            assertTrue(playing.awaitEnd(60), "no end of media");
            Thread.sleep(300);  // a second notification would come now
            rec = recorder.stop();
        }
        // Length in what sounds, pitch and level where no gap is: a starved machine's dropouts
        // delay the sound but do not shorten it.
        for (int channel = 0; channel < 2; channel++) {
            int first = rec.firstSound(channel, 0, SILENT), last = rec.lastSound(channel, SILENT);
            assertTrue(first >= 0, "nothing was heard");
            assertEquals(3.0, rec.soundingSeconds(channel, SILENT), 0.02, "length");
            int[] steady = rec.steady(channel, first, last, SILENT);
            assertEquals(1000, rec.frequency(channel, steady[0], steady[1]), 2, "frequency");
            // A mono file goes to both sides at its own level: amplitude 1/8.
            assertEquals(0.125 / Math.sqrt(2), rec.rms(channel, steady[0], steady[1]), 0.005, "level");
        }
        assertEquals(1, p.ends.size(), "end-of-media calls");
        Playing.EndOfMedia end = p.ends.get(0);
        assertEquals(0, end.status());
        assertEquals("", end.text());
        assertNotEquals(Thread.currentThread(), end.thread());
        // A thread the library attached: nothing of Java's below the callback.
        StackTraceElement bottom = end.stack()[end.stack().length - 1];
        assertEquals("handleEndOfMedia", bottom.getMethodName(), "a Java-started thread called back");
        // Not before the 3 s could have been played (when after them is the benchmark's matter).
        double afterPlay = (end.nanos() - started) / 1e9;
        assertTrue(afterPlay >= 2.95, "end of media after " + afterPlay + " s");
    }

    @Test
    void aStereoFileKeepsLeftAndRightApart() throws Exception {
        Path stereo = Sound.make(dir, "stereo.wav", "-f", "lavfi", "-i", "sine=f=440:d=2:r=44100",
                                 "-f", "lavfi", "-i", "sine=f=1500:d=2:r=44100", "-filter_complex",
                                 "[0:a][1:a]amerge=inputs=2");
        Sound.Recording rec = playThrough(stereo, 60);
        int[] steady = rec.steady(0, rec.firstSound(0, 0, SILENT) + 2000, rec.lastSound(0, SILENT), SILENT);
        int from = steady[0], to = Math.min(steady[1], from + Sound.RATE);
        assertEquals(0.125, rec.tone(0, from, to, 440), 0.01, "440 Hz on the left");
        assertEquals(0.125, rec.tone(1, from, to, 1500), 0.01, "1500 Hz on the right");
        assertTrue(rec.tone(0, from, to, 1500) < 0.002, "1500 Hz leaks to the left");
        assertTrue(rec.tone(1, from, to, 440) < 0.002, "440 Hz leaks to the right");
    }

    @Test
    void aFivePointOneFileIsMixedDownToStereo() throws Exception {
        Path surround = Sound.make(dir, "surround.wav", "-f", "lavfi", "-i",
                                   "aevalsrc=0.125*sin(2*PI*1000*t)|0.125*sin(2*PI*1500*t)"
                                       + "|0.125*sin(2*PI*440*t)|0|0|0:c=5.1:s=44100:d=1.5");
        Sound.Recording rec = playThrough(surround, 60);
        int[] steady = rec.steady(0, rec.firstSound(0, 0, 0.005) + 2000, rec.lastSound(0, 0.005), 0.005);
        int from = steady[0], to = Math.min(steady[1], from + Sound.RATE);
        // Each side: its front channel, the centre at -3 dB, scaled so that full-level
        // channels cannot clip (1 + 0.707 centre + 0.707 surround).
        double norm = 1 + 2 * 0.7071;
        assertEquals(0.125 / norm, rec.tone(0, from, to, 1000), 0.004, "front left on the left");
        assertEquals(0.125 / norm, rec.tone(1, from, to, 1500), 0.004, "front right on the right");
        assertEquals(0.125 * 0.7071 / norm, rec.tone(0, from, to, 440), 0.004, "centre on the left");
        assertEquals(0.125 * 0.7071 / norm, rec.tone(1, from, to, 440), 0.004, "centre on the right");
        assertTrue(rec.tone(1, from, to, 1000) < 0.002, "front left leaks to the right");
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"tone.mp3, -b:a 128k", "tone.m4a, -c:a aac -b:a 128k", "tone.flac, -c:a flac",
                "tone.ogg, -c:a libvorbis", "tone48k.wav, -ar 48000"})
    void compressedAndOtherRatesPlayTheirTone(String name, String options) throws Exception {
        String[] args = ("-f lavfi -i sine=f=800:d=1.5:r=44100 -af pan=stereo|c0=c0|c1=c0 " + options)
                          .split(" ");
        Sound.Recording rec = playThrough(Sound.make(dir, name, args), 60);
        int first = rec.firstSound(0, 0, SILENT), last = rec.lastSound(0, SILENT);
        assertTrue(first >= 0, "nothing was heard");
        assertEquals(1.5, rec.soundingSeconds(0, SILENT), 0.06, "length");
        int[] steady = rec.steady(0, first + 2000, last - 2000, SILENT);
        assertEquals(800, rec.frequency(0, steady[0], steady[1]), 4, "frequency");
        assertEquals(0.125, rec.tone(0, steady[0], steady[1], 800), 0.015, "level");
    }

    @Test
    void seekingWhilePausedStartsThereAndPlayTimeFollows() throws Exception {
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(steps)) {
            p.proxy.setPlayTime(p.handle, 6000);
            assertEquals(6000, p.proxy.getPlayTime(p.handle), "stored, not yet playing");
            int mark = recorder.frames();
            long played = System.nanoTime();
            p.proxy.play(p.handle);
            Thread.sleep(500);
            int playTime = p.proxy.getPlayTime(p.handle);
            double since = (System.nanoTime() - played) / 1e6;
            Sound.Recording rec = recorder.stop();
            // From the seek's position on, by what was heard: at most the time since play.
            assertTrue(playTime > 6000 && playTime <= 6000 + since + 80, "play time " + playTime + " after " + since + " ms");
            int first = rec.firstSound(0, mark, SILENT);
            assertEquals(6, rec.step(first + 500, first + 10000), "step heard after the seek");
        }
    }

    @Test
    void seekingWhilePlayingJumpsThereAtOnce() throws Exception {
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(steps)) {
            p.proxy.play(p.handle);
            Thread.sleep(1300);
            int before = recorder.frames();
            p.proxy.setPlayTime(p.handle, 7200);
            long seeked = System.nanoTime();
            Thread.sleep(400);
            int playTime = p.proxy.getPlayTime(p.handle);
            double since = (System.nanoTime() - seeked) / 1e6;
            Thread.sleep(200);
            Sound.Recording rec = recorder.stop();
            assertTrue(playTime >= 7200 && playTime <= 7200 + since + 80,
                       "play time " + playTime + " " + since + " ms after the seek");
            // Before the seek second 1 sounds; then second 7, with no other position played
            // in between (how soon is the benchmark's matter). A window across the jump's
            // click may read as any step, so the one before the jump is not judged.
            assertEquals(1, rec.step(before - 8000, before - 1000));
            int jump = -1, previous = -1;
            for (int at = before; at + 8000 <= rec.frames() && jump < 0; at += 2205) {
                if (rec.rms(0, at, at + 2205) < SILENT) continue;
                int step = rec.step(at, at + 2205);
                if (step == 7) jump = at;
                else if (previous >= 0) assertTrue(previous <= 2, "step " + previous + " heard after the seek");
                previous = step == 7 ? -1 : step;
            }
            assertTrue(jump >= 0, "the audio did not jump");
            assertEquals(7, rec.step(jump, jump + 8000), "second 7 after the jump");
        }
    }

    @Test
    void pausingAtTwoSecondsThenPlayingOneMoreGivesThree() throws Exception {
        try (Playing p = new Playing(steps)) {
            // The play time is what was heard: never more than the time played (a busy
            // machine may start late), and it stands while paused.
            long started = System.nanoTime();
            p.proxy.play(p.handle);
            Thread.sleep(2000);
            p.proxy.pause(p.handle);
            int paused = p.proxy.getPlayTime(p.handle);
            double playedFor = (System.nanoTime() - started) / 1e6;
            assertTrue(paused > 1000 && paused <= playedFor + 80, "at the pause " + paused + " after " + playedFor + " ms");
            Thread.sleep(300);
            assertEquals(paused, p.proxy.getPlayTime(p.handle), "time stands while paused");
            long resumed = System.nanoTime();
            p.proxy.play(p.handle);
            Thread.sleep(1000);
            int later = p.proxy.getPlayTime(p.handle);
            double resumedFor = (System.nanoTime() - resumed) / 1e6;
            assertTrue(later > paused && later <= paused + resumedFor + 80,
                       later + " after " + resumedFor + " ms more from " + paused);
        }
    }

    static Sound.Recording playThrough(Path file, double timeout) throws Exception {
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(file)) {
            p.proxy.play(p.handle);
            assertTrue(p.awaitEnd(timeout), "no end of media");
            Thread.sleep(100);
            return recorder.stop();
        }
    }
}
