package nativetest;

/** The helper module as libPagelet carries it, through the test-only library. */
final class HelpersPagelet {
    static {
        System.loadLibrary("jnihelpers_test_pagelet");
    }

    static native int[] attachOnNativeThread();
    static native int[] nativeUnits(String text);
    static native String fromUnits(int[] units);
    static native byte[] byteArrayOf(int length);
    static native void initMethods(Object browser);
    static native boolean sendNavigation(Object target, int message, String content,
                                         boolean fromNativeThread);
    static native String bridgeParam(Object browser, Object message, int index);
}
