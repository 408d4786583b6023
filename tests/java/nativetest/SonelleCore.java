package nativetest;


/** libSonelle's data sources and callbacks, through the test-only library. */
final class SonelleCore {
    static {
        System.loadLibrary("sonelle_core_test");
    }

    static native long javaSource(Object ds);
    static native long fileSource(byte[] path);
    static native void destroy(long source);
    static native int open(long source);
    static native void close(long source);
    /** {status, length}. */
    static native long[] read(long source, byte[] out, int wanted);
    static native int seek(long source, long position);
    /** {status, position}. */
    static native long[] tell(long source);
    /** {status, size}. */
    static native long[] size(long source);
    /** {status, actual count}. */
    static native long[] readCallback(long source, long position, int count, byte[] out);
    static native long sizeCallback(long source);
    static native byte[] statusText(int status);
    static native long doAllocWithAnyObject(Object proxy, Object dataSource);
    /** {status, actual count, 1 if the thread stayed attached}. */
    static native long[] readCallbackOnNativeThread(long source, long position, int count);
    static native void printFormat(String label, double rate, int format, int flags, int bytesPerPacket,
                                   int framesPerPacket, int bytesPerFrame, int channels, int bits);
}
