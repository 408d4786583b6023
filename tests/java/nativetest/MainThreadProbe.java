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

    /** The main thread held until close(): whatever is queued behind it waits for that. */
    static final class Hold implements AutoCloseable {
        private final long id;

        private Hold(long id) {
            this.id = id;
        }

        /** Lets the main thread go; once only. */
        @Override
        public void close() {
            release(id);
        }
    }

    /** Holds the main thread; fails where there is none. */
    static Hold hold() {
        long id = hold0();
        if (id == 0) throw new AssertionError("no main thread to hold");
        return new Hold(id);
    }

    private static native long hold0();

    private static native void release(long id);
}
