package nativetest;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/** The process's threads as the kernel lists them. */
final class OsThreads {
    private OsThreads() {}

    /** All of them but the JIT compiler's, which the JVM starts and ends as its queue grows. */
    static int withoutCompilers() {
        try (var tasks = Files.list(Path.of("/proc/self/task"))) {
            return (int) tasks.filter(task -> {
                try {
                    return !Files.readString(task.resolve("comm")).matches("C\\d Compiler.*\\s*");
                } catch (IOException e) {
                    return false;  // ended meanwhile
                }
            }).count();
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }
}
