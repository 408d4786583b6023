package nativetest;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/** The process's threads as the kernel lists them. */
final class OsThreads {
    private OsThreads() {}

    /**
     * All of them but the JVM's own workers that come and go with its load: the JIT
     * compiler's (started and ended as its queue grows) and the garbage collector's (started
     * as the heap grows, up to one a core).
     */
    static int withoutJvmWorkers() {
        try (var tasks = Files.list(Path.of("/proc/self/task"))) {
            return (int) tasks.filter(task -> {
                try {
                    return !Files.readString(task.resolve("comm"))
                                .matches("(C\\d Compiler|GC Thread#|G1 Conc#|G1 Refine#).*\\s*");
                } catch (IOException e) {
                    return false;  // ended meanwhile
                }
            }).count();
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }
}
