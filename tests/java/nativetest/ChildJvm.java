package nativetest;

import static org.junit.jupiter.api.Assertions.assertFalse;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Runs a scenario in a child JVM (same classes, libraries and -Xcheck:jni) and returns
 * what it wrote: native code writes its log lines to fd 2, which System.setErr in this
 * JVM does not see. A JNI warning in the child fails the calling test.
 */
public final class ChildJvm {
    static final Pattern JNI_WARNING =
        // The JDK's own font scaler trips -Xcheck:jni whenever AWT draws text; that one is not ours.
        Pattern.compile("WARNING in native method:[^\n]*\n\\s*at (?!sun\\.font\\.FreetypeFontScaler\\.)"
                        + "|WARNING: JNI local refs|FATAL ERROR in native method");

    /** What the child wrote; its whole output is also kept in {@code log}. */
    public record Result(int exitCode, String stdout, String stderr, Path log) {
        /** For a failure message: the exit code, the last lines of each output, the log's path. */
        public String explain() {
            return "child JVM exited with " + exitCode + "; standard output, " + TestLogs.tail(stdout, 20)
                   + "standard error, " + TestLogs.tail(stderr, TestLogs.TAIL_LINES) + "(the whole output: " + log + ")";
        }
    }

    private ChildJvm() {}

    /** Runs mainClass.main(args) in a child JVM; fails if it takes more than timeoutSeconds. */
    public static Result run(Class<?> mainClass, long timeoutSeconds, String... args) {
        return run(Map.of(), mainClass, timeoutSeconds, args);
    }

    /** As run, with changes to the child's environment: a null value removes the variable. */
    public static Result run(Map<String, String> environment, Class<?> mainClass, long timeoutSeconds,
                             String... args) {
        List<String> command = new ArrayList<>(List.of(
            System.getProperty("nativetest.java", "java"), "-Xcheck:jni",
            "-Djava.library.path=" + System.getProperty("nativetest.libpath", System.getProperty("java.library.path")),
            "-cp", System.getProperty("nativetest.classpath", System.getProperty("java.class.path")),
            mainClass.getName()));
        command.addAll(List.of(args));
        try {
            ProcessBuilder builder = new ProcessBuilder(command);
            environment.forEach((name, value) -> {
                if (value == null) builder.environment().remove(name);
                else builder.environment().put(name, value);
            });
            Process process = Processes.start(builder);
            process.getOutputStream().close();
            CompletableFuture<String> out = drain(process.getInputStream());
            CompletableFuture<String> err = drain(process.getErrorStream());
            if (!process.waitFor(timeoutSeconds, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                process.waitFor();
                String stderr = err.join();
                Path log = TestLogs.keep(mainClass.getSimpleName(), command, out.join(), stderr);
                throw new AssertionError(TestLogs.explain("child JVM did not finish in " + timeoutSeconds + " s",
                                                          stderr, log));
            }
            String stdout = out.join(), stderr = err.join();
            Result result = new Result(process.exitValue(), stdout, stderr,
                                       TestLogs.keep(mainClass.getSimpleName(), command, stdout, stderr));
            Matcher warning = JNI_WARNING.matcher(stdout + stderr);
            assertFalse(warning.find(), () -> "JNI misuse in the child JVM:\n"
                                              + TestLogs.around(stdout + stderr, warning.start())
                                              + "\n(its whole output: " + result.log() + ")");
            return result;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    static CompletableFuture<String> drain(InputStream stream) {
        return CompletableFuture.supplyAsync(() -> {
            try (stream) {
                ByteArrayOutputStream bytes = new ByteArrayOutputStream();
                stream.transferTo(bytes);
                return bytes.toString(StandardCharsets.UTF_8);
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        });
    }
}
