package nativetest;

/** Calls libPagelet's method lookup with any class (test-only library). */
final class PageletProbe {
    static {
        System.loadLibrary("Pagelet");
        System.loadLibrary("pagelet_probe_test");
    }

    private PageletProbe() {}

    static native void initJavaMethodsOn(Class<?> browserClass);
}
