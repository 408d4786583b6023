package nativetest;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** Audio files made by the ffmpeg command, and the PCM that command decodes from them. */
final class Fixtures {
    /** Left: a 440 Hz tone; right: 660 Hz with a little noise, so channels differ. */
    static final String STEREO = "aevalsrc=0.6*sin(440*2*PI*t)|0.4*sin(660*2*PI*t)+0.1*random(0):d=%s:s=44100";
    static final String MONO = "aevalsrc=0.6*sin(440*2*PI*t):d=%s:s=44100";

    private Fixtures() {}

    static Path make(Path dir, String name, String options, boolean mono, double seconds) {
        Path file = dir.resolve(name);
        if (Files.exists(file)) return file;
        List<String> command = new ArrayList<>(List.of("ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
            "-i", String.format(mono ? MONO : STEREO, seconds)));
        command.addAll(List.of(options.split(" ")));
        command.add(file.toString());
        run(command, null);
        return file;
    }

    static byte[] ffmpegPcm(Path file) {
        Path out = file.resolveSibling(file.getFileName() + ".s16le");
        run(List.of("ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file.toString(), "-f", "s16le", out.toString()), null);
        try {
            return Files.readAllBytes(out);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    static void run(List<String> command, Path output) {
        try {
            ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
            if (output != null) builder.redirectOutput(output.toFile());
            Process process = Processes.start(builder);
            String text = output == null ? new String(process.getInputStream().readAllBytes()) : "";
            if (process.waitFor() != 0) throw new AssertionError(command + " failed: " + text);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }
}
