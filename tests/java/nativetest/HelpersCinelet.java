package nativetest;

import java.nio.ByteBuffer;

/** The helper module as libCinelet carries it, through the test-only library. */
final class HelpersCinelet {
    static {
        System.loadLibrary("jnihelpers_test_cinelet");
    }

    static native int[] attachOnNativeThread();
    static native boolean hasMethod(Object object, String name, String signature);
    static native boolean deleteGlobalRefOnNativeThread(Object object);
    static native int[] nativeUnits(String text);
    static native String fromUnits(int[] units);
    static native byte[] byteArrayOf(int length);
    static native boolean asBoolean(String text);
    static native int asInt(String text);
    static native float asFloat(String text);
    static native byte[] nativeBuffer(ByteBuffer buffer);
    static native void sendTwiceOnAttachedThread(Object target);
    static native boolean sendMessage(Object target, boolean withMethod, int message, String content,
                                      boolean fromNativeThread);
}
