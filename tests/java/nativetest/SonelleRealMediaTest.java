package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Real files from Debian packages (sound-theme-freedesktop) through libSonelle's decoder
 * and player: the decoder puts out what the ffmpeg command decodes, and the player reports
 * that length, plays it to its last sample (the last 100 ms are heard at the sink at their
 * level) and ends once. Several of these Ogg Vorbis files have pages whose packet durations
 * miss part of what the decoder puts out.
 */
class SonelleRealMediaTest {
    static final Path SOUNDS = Path.of("/usr/share/sounds/freedesktop/stereo");
    static final double SILENT = 0.01;
    static final double FAINT = 2.5 / 32768;
    @TempDir Path dir;

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        // name, rate, channels, frames the ffmpeg command decodes
        "phone-incoming-call.oga,        44100, 2, 64546",
        "trash-empty.oga,                44100, 2, 49613",
        "audio-channel-front-center.oga, 48000, 1, 68545",
        "bell.oga,                       44100, 2, 6151",
        "complete.oga,                   44100, 2, 48022",
    })
    void decodedReportedAndPlayedWhole(String name, int rate, int channels, int frames) throws Exception {
        Path file = SOUNDS.resolve(name);
        assertTrue(Files.exists(file), file + " (package sound-theme-freedesktop)");
        byte[] expected = Fixtures.ffmpegPcm(Files.copy(file, dir.resolve(name)));
        assertEquals(frames, expected.length / 2 / channels, "the ffmpeg command's decode");

        byte[] decoded = DecoderTest.decodeAll(new MacDecoderProxy(), new FileDS(file.toString()));
        assertArrayEquals(expected, decoded, "the decoder's output");

        Sound.Recording rec;
        try (Sound.Recorder recorder = new Sound.Recorder().ready(); Playing p = new Playing(file)) {
            assertEquals((int) (frames * 1000L / rate), p.proxy.getDuration(p.handle), "duration ms");
            p.proxy.play(p.handle);
            assertTrue(p.awaitEnd(60), "no end of media");
            // What the sink played up to the end, and a little after it.
            int until = recorder.frames() + Sound.RATE / 4;
            long deadline = System.nanoTime() + 30_000_000_000L;
            while (recorder.frames() < until && System.nanoTime() < deadline) Thread.sleep(10);
            rec = recorder.stop();
            assertEquals(1, p.ends.size(), "end-of-media calls");
            assertEquals(0, p.ends.get(0).status());
        }

        // The file's last 100 ms where the recording holds them, counted from where each
        // last sounds loud (near the end: a recorder that drops a little under load earlier
        // on does not move it).
        short[] left = channel0(expected, channels);
        int fileAnchor = lastLouder(left, SILENT);
        int recAnchor = rec.lastSound(0, SILENT);
        assertTrue(fileAnchor >= 0 && recAnchor >= 0, "nothing was heard");
        int window = rate / 10;
        double fileRms = rms(left, frames - window, frames);
        int from = recAnchor + (int) ((frames - window - fileAnchor) * (long) Sound.RATE / rate);
        int to = from + Sound.RATE / 10;
        assertTrue(to <= rec.frames(), "the recording ends before the sound's end");
        double heard = rec.rms(0, from, to);
        assertTrue(fileRms > 0, "the file's end is silent");
        assertEquals(1.0, heard / fileRms, 0.2, "the last 100 ms heard at " + heard + ", not " + fileRms);
        // Their last sound (these fade out: a few steps of the samples) where it belongs.
        int fileLast = lastLouder(left, FAINT);
        int recLast = rec.lastSound(0, FAINT);
        int expectedLast = recAnchor + (int) ((fileLast - fileAnchor) * (long) Sound.RATE / rate);
        assertEquals(expectedLast, recLast, Sound.RATE / 200, "the last sound, " + (frames - fileLast)
                                                                  + " frames before the file's end");
    }

    static int lastLouder(short[] samples, double threshold) {
        for (int i = samples.length - 1; i >= 0; i--) {
            if (Math.abs(samples[i] / 32768.0) > threshold) return i;
        }
        return -1;
    }

    static short[] channel0(byte[] pcm, int channels) {
        short[] all = new short[pcm.length / 2];
        ByteBuffer.wrap(pcm).order(ByteOrder.LITTLE_ENDIAN).asShortBuffer().get(all);
        short[] out = new short[all.length / channels];
        for (int i = 0; i < out.length; i++) out[i] = all[i * channels];
        return out;
    }

    static double rms(short[] samples, int from, int to) {
        double sum = 0;
        for (int i = from; i < to; i++) sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
        return Math.sqrt(sum / (to - from));
    }
}
