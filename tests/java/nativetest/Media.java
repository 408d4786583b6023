package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;

/** Fixtures made with the ffmpeg command and outputs read back with ffprobe and ffmpeg. */
final class Media {
    private Media() {}

    /**
     * A tone per channel (440 Hz, 660 Hz, ...) over quiet pink noise, so the encoder has
     * real work at every bit rate; written with the codec the file name's container gets.
     */
    static Path tone(Path dir, String name, int rate, int channels, double seconds, String codec) {
        Path file = dir.resolve(name);
        List<String> command = new ArrayList<>(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-y"));
        StringBuilder graph = new StringBuilder();
        for (int c = 0; c < channels; c++) {
            command.addAll(List.of("-f", "lavfi", "-i",
                String.format("sine=f=%d:d=%s:r=%d", 440 + 220 * c, seconds, rate)));
        }
        command.addAll(List.of("-f", "lavfi", "-i",
            String.format("anoisesrc=d=%s:r=%d:c=pink:a=0.05:seed=7", seconds, rate)));
        graph.append(String.format("[%d]asplit=%d", channels, channels));
        for (int c = 0; c < channels; c++) graph.append("[n").append(c).append(']');
        graph.append(';');
        for (int c = 0; c < channels; c++) {
            graph.append(String.format("[%d][n%d]amix=inputs=2:normalize=0[c%d];", c, c, c));
        }
        for (int c = 0; c < channels; c++) graph.append("[c").append(c).append(']');
        graph.append(channels == 1 ? "anull" : "amerge=inputs=" + channels);
        command.addAll(List.of("-filter_complex", graph.toString(), "-c:a", codec, file.toString()));
        run(command);
        return file;
    }

    /** ffprobe's key=value lines for the entries asked, e.g. "stream=codec_name:format=format_name". */
    static Map<String, String> probe(Path file, String entries) {
        String out = new String(run(List.of("ffprobe", "-v", "error", "-show_entries", entries,
                                            "-of", "default=noprint_wrappers=1", file.toString())),
                                StandardCharsets.UTF_8);
        Map<String, String> values = new HashMap<>();
        for (String line : out.split("\n")) {
            int eq = line.indexOf('=');
            if (eq > 0) values.putIfAbsent(line.substring(0, eq), line.substring(eq + 1));
        }
        return values;
    }

    /** The file decoded to interleaved 16-bit samples at 44,100 Hz. */
    static short[] decode(Path file, int channels) {
        byte[] bytes = run(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-i", file.toString(),
                                   "-map", "0:a", "-f", "s16le", "-ac", String.valueOf(channels),
                                   "-ar", "44100", "-"));
        short[] samples = new short[bytes.length / 2];
        ByteBuffer.wrap(bytes).order(ByteOrder.LITTLE_ENDIAN).asShortBuffer().get(samples);
        return samples;
    }

    /**
     * Signal-to-noise ratio in dB of `out` against `ref`, after the frame offset (the
     * encoder's delay, up to 4096 frames) that lines them up best.
     */
    static double snr(short[] ref, short[] out, int channels) {
        int best = 0;
        double bestError = Double.MAX_VALUE;
        for (int offset = 0; offset <= 4096; offset++) {
            double error = 0;
            int frames = Math.min(ref.length, out.length - offset * channels) / channels;
            for (int f = 4096; f < Math.min(frames, 4096 + 8192); f += 4) {
                double d = out[(f + offset) * channels] - ref[f * channels];
                error += d * d;
            }
            if (error < bestError) {
                bestError = error;
                best = offset;
            }
        }
        double signal = 0, noise = 0;
        int frames = Math.min(ref.length / channels, out.length / channels - best);
        for (int i = 0; i < frames * channels; i++) {
            double d = out[i + best * channels] - ref[i];
            signal += (double) ref[i] * ref[i];
            noise += d * d;
        }
        return 10 * Math.log10(signal / Math.max(noise, 1e-9));
    }

    static byte[] run(List<String> command) {
        try {
            Process process = Processes.start(new ProcessBuilder(command));
            process.getOutputStream().close();
            CompletableFuture<byte[]> err = CompletableFuture.supplyAsync(() -> readAll(process.getErrorStream()));
            byte[] out = process.getInputStream().readAllBytes();
            int code = process.waitFor();
            assertEquals(0, code, String.join(" ", command) + "\n" + new String(err.join(), StandardCharsets.UTF_8));
            return out;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    static byte[] readAll(java.io.InputStream stream) {
        try (stream) {
            return stream.readAllBytes();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
