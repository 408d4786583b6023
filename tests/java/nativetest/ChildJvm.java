package nativetest;

import static org.junit.jupiter.api.Assertions.assertFalse;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.Executor;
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
        // The JDK's own font scaler trips -Xcheck:jni whenever AWT draws text; that one is not
        // ours. A warning on a native thread has no Java frame after it, and counts.
        Pattern.compile("WARNING in native method:[^\n]*+(?!\n\\s*at sun\\.font\\.FreetypeFontScaler\\.)"
                        + "|WARNING: JNI local refs|FATAL ERROR in native method");
    // AWT's X error handler trips -Xcheck:jni on every X error AWT meets; its noisy handler
    // names each. The JDK's XRender pipeline frees a destroyed window's picture when the
    // collector gets to it (RenderFreePicture, minor 7): that one is the JDK's, as run-junit.sh says.
    static final Pattern JDK_X_ERROR = Pattern.compile(
        "Xerror RenderBadPicture[^\n]*\nMajor opcode \\d+[^\n]*\nMinor opcode 7\nWARNING in native method:[^\n]*\n"
        + "(?:\\s+at [^\n]*\n)*");

    // GTK ignores SIGPIPE for a moment while it starts and the main thread puts the JVM's
    // handler back at once; -Xcheck:jni's 10 ms signal check can still land in that moment on a
    // busy machine and report it. MainThreadEntryTest checks the handler is back for good.
    static final Pattern JVM_SIGPIPE_REPORT = Pattern.compile(
        "Warning: SIGPIPE handler modified!\nSignal Handlers:\n(?:\\s[^\n]*\n)*(?:Consider using jsig library\\.\n)?");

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
            System.getProperty("nativetest.java", "java"), "-Xcheck:jni", "-Dsun.awt.noisyerrorhandler=true",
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
            LogWatch watch = new LogWatch(process.getOutputStream());
            // Threads of their own: the reader of the requests must never wait for a pool.
            Executor ownThread = task -> new Thread(task, "child JVM output").start();
            CompletableFuture<String> out =
                CompletableFuture.supplyAsync(() -> watch.readOutput(process.getInputStream()), ownThread);
            CompletableFuture<String> err =
                CompletableFuture.supplyAsync(() -> watch.readLog(process.getErrorStream()), ownThread);
            if (!process.waitFor(timeoutSeconds, TimeUnit.SECONDS)) {
                String stacks = stacksOf(process);
                process.destroyForcibly();
                process.waitFor();
                String stderr = err.join();
                Path log = TestLogs.keep(mainClass.getSimpleName(), command, out.join(), stderr + stacks);
                throw new AssertionError(TestLogs.explain("child JVM did not finish in " + timeoutSeconds + " s",
                                                          stderr, log) + stacks);
            }
            String stdout = out.join(), stderr = err.join();
            Result result = new Result(process.exitValue(), JVM_SIGPIPE_REPORT.matcher(stdout).replaceAll(""), stderr,
                                       TestLogs.keep(mainClass.getSimpleName(), command, stdout, stderr));
            String output = JDK_X_ERROR.matcher(stdout + stderr).replaceAll("");
            Matcher warning = JNI_WARNING.matcher(output);
            assertFalse(warning.find(), () -> "JNI misuse in the child JVM:\n"
                                              + TestLogs.around(output, warning.start())
                                              + "\n(its whole output: " + result.log() + ")");
            return result;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    /**
     * What a hung child's threads are doing: tests/hang-watch.sh (named by run-junit.sh) writes
     * every Java and native stack beside the test's logs and answers with the likely ones.
     */
    private static String stacksOf(Process process) throws InterruptedException {
        String script = System.getProperty("nativetest.hangwatch");
        if (script == null) return "";
        Path dump = Path.of(System.getProperty("nativetest.logdir", System.getProperty("java.io.tmpdir")))
                        .resolve("child-" + process.pid() + "-stacks.txt");
        ProcessBuilder builder = new ProcessBuilder("bash", script, String.valueOf(process.pid()), "0", dump.toString())
                                     .redirectErrorStream(true);
        builder.environment().remove("LD_PRELOAD");
        Process watch = Processes.start(builder);
        CompletableFuture<byte[]> said = CompletableFuture.supplyAsync(() -> Media.readAll(watch.getInputStream()));
        if (!watch.waitFor(240, TimeUnit.SECONDS)) watch.destroyForcibly();
        return "\n" + new String(said.join(), java.nio.charset.StandardCharsets.UTF_8);
    }

    /** The child's outputs as they come, and the answers to its ChildLog requests. */
    private static final class LogWatch {
        private record Request(int count, Pattern pattern) {}

        private final OutputStream answers;
        private final StringBuilder log = new StringBuilder();
        private final List<Request> pending = new ArrayList<>();

        LogWatch(OutputStream answers) {
            this.answers = answers;
        }

        /** Standard output without the requests. */
        String readOutput(InputStream stream) {
            StringBuilder out = new StringBuilder();
            try (BufferedReader lines = new BufferedReader(new InputStreamReader(stream, StandardCharsets.UTF_8))) {
                for (String line; (line = lines.readLine()) != null;) {
                    if (!line.startsWith(ChildLog.MARK)) {
                        out.append(line).append('\n');
                        continue;
                    }
                    String[] request = line.substring(ChildLog.MARK.length()).split(" ", 2);
                    synchronized (this) {
                        pending.add(new Request(Integer.parseInt(request[0]), Pattern.compile(request[1], Pattern.MULTILINE)));
                        answer();
                    }
                }
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            } finally {
                synchronized (this) {
                    try {
                        answers.close();
                    } catch (IOException ignored) {
                        // the child is gone
                    }
                }
            }
            return out.toString();
        }

        /** Standard error, the native log. */
        String readLog(InputStream stream) {
            try (InputStreamReader in = new InputStreamReader(stream, StandardCharsets.UTF_8)) {
                char[] buffer = new char[8192];
                for (int n; (n = in.read(buffer)) > 0;) {
                    synchronized (this) {
                        log.append(buffer, 0, n);
                        answer();
                    }
                }
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            synchronized (this) {
                return log.toString();
            }
        }

        private void answer() {
            for (var it = pending.iterator(); it.hasNext();) {
                Request request = it.next();
                Matcher m = request.pattern().matcher(log);
                int found = 0;
                while (found < request.count() && m.find()) found++;
                if (found < request.count()) continue;
                it.remove();
                try {
                    answers.write('\n');
                    answers.flush();
                } catch (IOException ignored) {
                    // the child is gone; its result tells why
                }
            }
        }
    }
}
