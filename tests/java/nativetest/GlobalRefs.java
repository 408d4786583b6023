package nativetest;

/** The JVM's count of JNI global references, through the test-only JVMTI library. */
final class GlobalRefs {
    static {
        System.loadLibrary("globalrefs_test");
    }

    private GlobalRefs() {}

    static native int count();
}
