package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Color;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.function.IntSupplier;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Real media from Debian's packages (sound themes, alsa-utils, lmms samples, opencv-doc's
 * AVI movies; ./dev installs them) through the audio player and the video view, each by
 * path and by buffer: the duration, one end message, the last 100 ms of the sound heard
 * at the sink, and a picture for movies. Long items start 1.5 s before their end.
 */
class RealMediaTest {
    static final double SILENT = 0.01;
    static final double TAIL = 1.5;
    static final int X = 200, Y = 150;

    // file, seconds it holds (ffprobe), whether it has sound, whether it is a movie
    static final String TABLE = """
        /usr/share/sounds/alsa/Front_Center.wav,                         1.428, true,  false
        /usr/share/sounds/alsa/Noise.wav,                                1.408, true,  false
        /usr/share/sounds/freedesktop/stereo/complete.oga,               1.089, true,  false
        /usr/share/sounds/freedesktop/stereo/phone-incoming-call.oga,    1.464, true,  false
        /usr/share/sounds/freedesktop/stereo/bell.oga,                   0.139, true,  false
        /usr/share/lmms/samples/bassloops/tb303_01.ogg,                  3.848, true,  false
        /usr/share/lmms/samples/drums/kick01.ogg,                        0.272, true,  false
        /usr/share/lmms/samples/waveforms/fmsine2.flac,                  0.299, true,  false
        /usr/share/doc/opencv-doc/examples/data/Megamind.avi,           11.261, true,  true
        /usr/share/doc/opencv-doc/examples/data/Megamind_bugy.avi,       9.000, false, true
        /usr/share/doc/opencv-doc/examples/data/tree.avi,               29.600, false, true
        /usr/share/doc/opencv-doc/examples/data/vtest.avi,              79.500, false, true
        """;

    static ByteBuffer direct(Path file) throws Exception {
        byte[] bytes = Files.readAllBytes(file);
        ByteBuffer buffer = ByteBuffer.allocateDirect(bytes.length);
        buffer.put(bytes).flip();
        return buffer;
    }

    static boolean waitFor(IntSupplier value, int expected, long millis) {
        return Screen.eventually(() -> value.getAsInt() == expected, millis);
    }

    @ParameterizedTest(name = "{0} {1}")
    @CsvSource({"audio player, path", "audio player, buffer", "video view, path", "video view, buffer"})
    void everyFilePlaysToItsEndAndIsHeardToItsLastSound(String player, String route) throws Exception {
        StringBuilder failures = new StringBuilder();
        for (String row : TABLE.strip().split("\n")) {
            String[] f = row.split(",");
            Path file = Path.of(f[0].trim());
            double seconds = Double.parseDouble(f[1].trim());
            boolean sound = Boolean.parseBoolean(f[2].trim()), movie = Boolean.parseBoolean(f[3].trim());
            try {
                playOne(player, route, file, seconds, sound, movie);
            } catch (AssertionError e) {
                failures.append("\n  ").append(file.getFileName()).append(": ").append(e.getMessage());
            }
        }
        assertTrue(failures.length() == 0, player + " by " + route + ":" + failures);
    }

    static void playOne(String kind, String route, Path file, double seconds, boolean sound, boolean movie)
        throws Exception {
        double start = Math.max(0, seconds - TAIL);
        Sound.Recording rec;
        try (Sound.Recorder recorder = new Sound.Recorder().ready();
             MoviePlayer p = MoviePlayer.of(kind)) {
            p.send(MSG_SET_CONTROLLER_VISIBLE, "false");
            p.send(MSG_SET_VOLUME, "100");
            if (route.equals("path")) {
                p.send(MSG_LOAD_FILE, file.toString());
            } else {
                p.send(kind.equals("audio player") ? MSG_LOAD_DATA : MSG_LOAD_DATA, direct(file));
            }
            assertTrue(waitFor(() -> p.query(MSG_GET_DURATION), (int) seconds, 20000),
                       "duration " + p.query(MSG_GET_DURATION) + ", not " + (int) seconds);
            if (start > 0) {
                p.send(MSG_SET_POSITION, Double.toString(start));
                assertTrue(waitFor(() -> p.query(MSG_GET_POSITION), (int) start, 10000), "no seek");
            }
            if (movie && kind.equals("video view")) {
                assertTrue(Screen.eventually(() -> pictured(p.window()), 10000), "no picture in the view");
            }
            p.send(MSG_PLAY, null);
            assertTrue(Screen.eventually(() -> p.ends() > 0, (long) (TAIL * 1000) + 20000), "no end message");
            Screen.sleep(300);  // a second end would come now
            assertEquals(1, p.ends(), "end messages");
            assertEquals(2, p.query(MSG_GET_STATE), "stopped at its end");
            rec = recorder.stop();
        }
        if (sound) heardToTheEnd(rec, file, start);
    }

    /** A picture, not one flat colour: the view's pixels differ across a grid. */
    static boolean pictured(VideoWindow w) {
        int lowest = 255 * 3, highest = 0;
        for (int y = 30; y < 300; y += 45) {
            for (int x = 30; x < 400; x += 60) {
                Color c = w.pixel(x, y);
                int sum = c.getRed() + c.getGreen() + c.getBlue();
                lowest = Math.min(lowest, sum);
                highest = Math.max(highest, sum);
            }
        }
        return highest - lowest > 90;
    }

    /**
     * The file's last 100 ms of sound (decoded by ffmpeg from where play started) is found
     * in the recording: normalised cross-correlation near the end of what was heard.
     */
    static void heardToTheEnd(Sound.Recording rec, Path file, double start) {
        byte[] pcm = Media.run(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-ss", Double.toString(start),
                                       "-i", file.toString(), "-map", "0:a", "-f", "s16le", "-ac", "1",
                                       "-ar", "44100", "-"));
        short[] ref = new short[pcm.length / 2];
        ByteBuffer.wrap(pcm).order(ByteOrder.LITTLE_ENDIAN).asShortBuffer().get(ref);
        int refEnd = ref.length - 1;
        while (refEnd > 0 && Math.abs(ref[refEnd] / 32768.0) <= SILENT) refEnd--;
        int length = Math.min(4410, refEnd + 1);
        int refStart = refEnd + 1 - length;
        int heardEnd = rec.lastSound(0, SILENT);
        assertTrue(heardEnd > 0, "nothing was heard");
        double best = 0;
        for (int end = Math.max(length, heardEnd - 44100); end <= Math.min(rec.frames(), heardEnd + 2205); end++) {
            best = Math.max(best, correlation(ref, refStart, rec, end - length, length));
        }
        assertTrue(best > 0.8, "the last 100 ms were not heard (best match " + best + ")");
    }

    static double correlation(short[] ref, int from, Sound.Recording rec, int at, int length) {
        double dot = 0, a = 0, b = 0;
        for (int i = 0; i < length; i += 2) {
            double x = ref[from + i], y = rec.at(at + i, 0);
            dot += x * y;
            a += x * x;
            b += y * y;
        }
        return a == 0 || b == 0 ? 0 : dot / Math.sqrt(a * b);
    }
}
