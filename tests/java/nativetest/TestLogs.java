package nativetest;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Whole outputs of the processes a test starts go to files under the build folder; a
 * failure message carries only their last lines and the file's path, so a failing test's
 * report stays short however much its children logged.
 */
public final class TestLogs {
    /** Lines of a child's standard error a failure message shows. */
    static final int TAIL_LINES = 40;
    /** Characters of one line a failure message shows. */
    static final int LINE_CHARS = 400;

    private static final AtomicInteger COUNT = new AtomicInteger();
    private static Path dir;

    private TestLogs() {}

    /** Where this JVM keeps its children's logs: nativetest.logdir, or a new temporary folder. */
    static synchronized Path dir() {
        if (dir == null) {
            try {
                String configured = System.getProperty("nativetest.logdir");
                dir = configured != null ? Files.createDirectories(Path.of(configured))
                                         : Files.createTempDirectory("nativetest-logs");
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        }
        return dir;
    }

    /** Writes the command and both outputs to a new file; its path. */
    static Path keep(String name, List<String> command, String stdout, String stderr) {
        Path file = dir().resolve(name + "-" + ProcessHandle.current().pid() + "-" + COUNT.incrementAndGet() + ".log");
        String text = String.join(" ", command) + "\n--- standard output ---\n" + stdout
                      + "\n--- standard error ---\n" + stderr;
        try {
            Files.writeString(file, text, StandardCharsets.UTF_8);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        return file;
    }

    /** The headline, the last lines of the text, and where the whole of it is. */
    static String explain(String headline, String text, Path log) {
        return headline + "; " + tail(text, TAIL_LINES) + "\n(the whole output: " + log + ")";
    }

    /** The last lines of the text, each cut to LINE_CHARS, with a note of what was left out. */
    static String tail(String text, int lines) {
        List<String> all = text.lines().toList();
        int from = Math.max(0, all.size() - lines);
        StringBuilder out = new StringBuilder(from == 0 ? "its output:\n" : "the last " + (all.size() - from)
                                                  + " of " + all.size() + " lines:\n");
        for (String line : all.subList(from, all.size())) out.append(cut(line)).append('\n');
        return out.toString();
    }

    /** The lines around a character offset, for showing one finding in a long text. */
    static String around(String text, int offset) {
        int start = offset, end = offset;
        for (int i = 0; i < 10 && start > 0; i++) start = text.lastIndexOf('\n', start - 1) < 0 ? 0 : text.lastIndexOf('\n', start - 1);
        for (int i = 0; i < 20 && end >= 0 && end < text.length(); i++) end = text.indexOf('\n', end + 1);
        if (end < 0) end = text.length();
        StringBuilder out = new StringBuilder();
        text.substring(start, end).lines().forEach(line -> out.append(cut(line)).append('\n'));
        return out.toString();
    }

    private static String cut(String line) {
        return line.length() <= LINE_CHARS ? line : line.substring(0, LINE_CHARS) + " [" + (line.length() - LINE_CHARS) + " more characters]";
    }
}
