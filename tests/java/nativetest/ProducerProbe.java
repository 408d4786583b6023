package nativetest;

/** libDiscwright's track producer driven from a native thread (test-only library). */
final class ProducerProbe {
    static {
        System.loadLibrary("discwright_probe_test");
    }

    private ProducerProbe() {}

    static native byte[] produce(Object controller, Object dataSource, int trackLength, int[] lengths,
                                 int[] results);
}
