package nativetest;

/** The JVM's count of JNI global references, through the test-only JVMTI library. */
final class GlobalRefs {
    static {
        System.loadLibrary("globalrefs_test");
    }

    private GlobalRefs() {}

    static native int count();

    /**
     * True once the count is at most `baseline`, within a minute (a hang's deadline):
     * references a platform thread drops just after the export returned count as released,
     * references kept do not. (Ten seconds were not always enough for such a thread under
     * ASan on a busy machine.)
     */
    static boolean settleTo(int baseline) throws InterruptedException {
        // Once seen is enough: the JVM's own threads take and drop references meanwhile.
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (count() > baseline) {
            if (System.nanoTime() > deadline) return false;
            Thread.sleep(50);
        }
        return true;
    }
}
