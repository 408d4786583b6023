package nativetest;

import java.io.File;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** Starting the tools the tests use (ffmpeg, parec, xdotool, child JVMs). */
public final class Processes {
    private Processes() {}

    /**
     * Starts the process, and once more when the first start fails: on a loaded machine the
     * JDK's spawn helper now and then fails to start ("Failed to exec spawn helper"). A second
     * failure names the command and both causes.
     */
    public static Process start(ProcessBuilder builder) {
        try {
            return builder.start();
        } catch (IOException first) {
            System.err.println("could not start " + builder.command() + " (" + first.getMessage() + "), trying once more");
            try {
                return builder.start();
            } catch (IOException second) {
                second.addSuppressed(first);
                throw new UncheckedIOException("could not start " + builder.command() + ", twice: "
                                               + second.getMessage() + "; before that: " + first.getMessage(),
                                               second);
            }
        }
    }

    /** What a short-lived tool printed and its exit code; null when it did not end in time. */
    public record Output(int exitCode, String text) {}

    /**
     * Runs a short-lived tool with its output (both streams) in a file rather than a pipe: a
     * pipe's end also reaches processes other threads of the JVM start meanwhile, and a
     * reader waiting for its end then waits as long as they live. A tool still running after
     * `seconds` is ended, and null is answered.
     */
    public static Output run(List<String> command, long seconds) {
        try {
            File out = File.createTempFile("tool", ".out");
            try {
                Process p = start(new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(out));
                if (!p.waitFor(seconds, TimeUnit.SECONDS)) {
                    p.destroyForcibly();
                    p.waitFor();
                    return null;
                }
                return new Output(p.exitValue(), Files.readString(out.toPath(), StandardCharsets.UTF_8));
            } finally {
                out.delete();
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }
}
