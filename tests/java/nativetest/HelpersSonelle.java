package nativetest;

/** The helper module as libSonelle carries it, through the test-only library. */
final class HelpersSonelle {
    static {
        System.loadLibrary("jnihelpers_test_sonelle");
    }

    static native int[] attachOnNativeThread();
    static native boolean hasMethod(Object object, String name, String signature);
    static native boolean deleteGlobalRefOnNativeThread(Object object);
    static native byte[] dumpHex(byte[] bytes, int length);
    static native int throwWith(String message);
}
