package nativetest;

import java.nio.ByteBuffer;

/** The helper module as libDiscwright carries it, through the test-only library. */
final class HelpersDiscwright {
    static {
        System.loadLibrary("jnihelpers_test_discwright");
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
    static native String[] stringArray(String[] strings);
    static native String hexShort(int value);
}
