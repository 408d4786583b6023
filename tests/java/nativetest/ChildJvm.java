package nativetest;

import static org.junit.jupiter.api.Assertions.assertFalse;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.regex.Pattern;

/**
 * Runs a scenario in a child JVM (same classes, libraries and -Xcheck:jni) and returns
 * what it wrote: native code writes its log lines to fd 2, which System.setErr in this
 * JVM does not see. A JNI warning in the child fails the calling test.
 */
public final class ChildJvm {
    static final Pattern JNI_WARNING =
        // The JDK's own font scaler trips -Xcheck:jni whenever AWT draws text; that one is not
        // ours. A warning on a native thread has no Java frame after it, and counts.
        Pattern.compile("WARNING in native method:[^\n]*+(?!\n\\s*at sun\\.font\\.FreetypeFontScaler\\.)"
                        + "|WARNING: JNI local refs|FATAL ERROR in native method");

    public record Result(int exitCode, String stdout, String stderr) {}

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
            Process process = builder.start();
            process.getOutputStream().close();
            CompletableFuture<String> out = drain(process.getInputStream());
            CompletableFuture<String> err = drain(process.getErrorStream());
            if (!process.waitFor(timeoutSeconds, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                throw new AssertionError("child JVM did not finish in " + timeoutSeconds + " s: " + err.getNow(""));
            }
            Result result = new Result(process.exitValue(), out.join(), err.join());
            String all = result.stdout() + result.stderr();
            assertFalse(JNI_WARNING.matcher(all).find(), "JNI misuse in the child JVM:\n" + all);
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
