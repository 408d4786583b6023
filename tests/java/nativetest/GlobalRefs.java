package nativetest;

/** The JVM's count of JNI global references, through the test-only JVMTI library. */
final class GlobalRefs {
    static {
        System.loadLibrary("globalrefs_test");
    }

    private GlobalRefs() {}

    static native int count();

    /**
     * True once the count is at most `baseline`, within ten seconds: references a platform
     * thread drops just after the export returned count as released, references kept do not.
     * (Two seconds were not always enough for such a thread on a machine busy with the suite.)
     */
    static boolean settleTo(int baseline) throws InterruptedException {
        for (int i = 0; i < 200 && count() > baseline; i++) Thread.sleep(50);
        return count() <= baseline;
    }
}
