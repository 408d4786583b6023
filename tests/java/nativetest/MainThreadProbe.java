package nativetest;

/** Keeps the native main thread busy, so loads queue behind it. */
final class MainThreadProbe {
    static {
        System.loadLibrary("mainthread_probe_test");
    }

    private MainThreadProbe() {}

    /** Queues a sleep of `millis` on the main thread; false when there is none. */
    static native boolean block(int millis);

    /** Returns once the main thread has run what was queued to it before; false when there is none. */
    static native boolean roundTrip();
}
