package nativetest;

/** Keeps the native main thread busy, so loads queue behind it. */
final class MainThreadProbe {
    static {
        System.loadLibrary("mainthread_probe_test");
    }

    private MainThreadProbe() {}

    /** Queues a sleep of `millis` on the main thread; false when there is none. */
    static native boolean block(int millis);

    /** Returns once everything queued to the main thread before the call has run; false without one. */
    static native boolean drain();

    /** Work done while the main thread is held. */
    interface Work {
        void run() throws Exception;
    }

    /** Runs the work while the main thread is held: whatever it queues there waits until it returns. */
    static void whileHeld(Work work) throws Exception {
        long id = hold0();
        if (id == 0) throw new AssertionError("no main thread to hold");
        try {
            work.run();
        } finally {
            release(id);
        }
    }

    private static native long hold0();

    private static native void release(long id);
}
