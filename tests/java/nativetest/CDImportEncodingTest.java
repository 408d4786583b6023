package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Every configuration gives a file other tools read as the right kind, with the source's sound. */
class CDImportEncodingTest {
    static final double SECONDS = 3;
    // One AAC frame plus the encoder's delay, in frames.
    static final int FRAME_SLACK = 2048;

    @TempDir static Path dir;
    static Path stereo, mono, stereo48k;

    @BeforeAll
    static void makeFixtures() {
        stereo = Media.tone(dir, "stereo.aiff", 44100, 2, SECONDS, "pcm_s16be");
        mono = Media.tone(dir, "mono.wav", 44100, 1, SECONDS, "pcm_s16le");
        stereo48k = Media.tone(dir, "stereo48k.wav", 48000, 2, SECONDS, "pcm_s16le");
    }

    static Path importOne(Path source, int code, String name) throws Exception {
        Path out = Files.createDirectories(dir.resolve(name));
        RecordingListener listener = new RecordingListener();
        int result = MacCDImportJob.importTracks(listener, new String[] {source.toString()},
                                                 new CDImportTrackInfo[0], code, out.toString());
        assertEquals(0, result, String.join("\n", listener.listenerCalls()));
        try (var files = Files.list(out)) {
            return files.findFirst().orElseThrow();
        }
    }

    @ParameterizedTest(name = "code {0}: {1}/{2}")
    @CsvSource({
        "12, aiff, pcm_s16be, 0, .aiff", "51, aac, aac, 64000, .aac", "52, aac, aac, 128000, .aac",
        "53, aac, aac, 192000, .aac", "75, mp4, aac, 64000, .mp4", "76, mp4, aac, 128000, .mp4",
        "77, mp4, aac, 192000, .mp4",
    })
    void configurationGivesThatFile(int code, String container, String codec, int bitRate,
                                    String extension) throws Exception {
        Path out = importOne(stereo, code, "stereo-" + code);
        assertEquals("stereo" + extension, out.getFileName().toString());
        Map<String, String> probe = Media.probe(out, "stream=codec_name,sample_rate,channels,bit_rate:format=format_name,duration");
        assertTrue(List.of(probe.get("format_name").split(",")).contains(container), probe.toString());
        assertEquals(codec, probe.get("codec_name"));
        assertEquals("44100", probe.get("sample_rate"));
        assertEquals("2", probe.get("channels"));

        short[] source = Media.decode(stereo, 2);
        short[] decoded = Media.decode(out, 2);
        int sourceFrames = source.length / 2, outFrames = decoded.length / 2;
        if (code == 12) {
            assertArrayEquals(source, decoded, "AIFF keeps the PCM exactly");
            return;
        }
        assertTrue(Math.abs(outFrames - sourceFrames) <= FRAME_SLACK,
                   "frames " + outFrames + " vs source " + sourceFrames);
        double seconds = outFrames / 44100.0;
        double measuredRate = Files.size(out) * 8 / seconds;
        assertEquals(bitRate, measuredRate, bitRate * 0.15, "bit rate of " + out);
        double snr = Media.snr(source, decoded, 2);
        System.out.printf("code %d: SNR %.1f dB, %.0f bit/s%n", code, snr, measuredRate);
        assertTrue(snr > 15, "SNR " + snr + " dB");
    }

    @ParameterizedTest(name = "code {0}")
    @CsvSource({"12", "76"})
    void sourceAt48kHzBecomes44100HzOfTheSameLength(int code) throws Exception {
        Path out = importOne(stereo48k, code, "resampled-" + code);
        Map<String, String> probe = Media.probe(out, "stream=sample_rate,channels");
        assertEquals("44100", probe.get("sample_rate"));
        assertEquals("2", probe.get("channels"));
        short[] decoded = Media.decode(out, 2);
        int expected = (int) (SECONDS * 44100);
        int slack = code == 12 ? 2 : FRAME_SLACK;
        assertTrue(Math.abs(decoded.length / 2 - expected) <= slack, "frames " + decoded.length / 2);
        // The resampled sound is still the source's: compare with ffmpeg's own resampling.
        assertTrue(Media.snr(Media.decode(stereo48k, 2), decoded, 2) > 15);
    }

    @ParameterizedTest(name = "code {0}")
    @CsvSource({"12", "52"})
    void monoSourceStaysMono(int code) throws Exception {
        Path out = importOne(mono, code, "mono-" + code);
        assertEquals("1", Media.probe(out, "stream=channels").get("channels"));
        assertTrue(Media.snr(Media.decode(mono, 1), Media.decode(out, 1), 1) > 15);
    }
}
