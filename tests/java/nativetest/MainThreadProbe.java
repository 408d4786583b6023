package nativetest;

/** The native main thread from Java: kept busy or held, and calling Java along its routes. */
final class MainThreadProbe {
    static {
        System.loadLibrary("mainthread_probe_test");
    }

    /** How a callback reaches Java on the main thread. */
    enum Route {
        QUEUED_CALL, SOURCE, NOTIFICATION, SIGNAL;

        /** What the main thread's log line names the work. */
        String work() {
            return switch (this) {
                case QUEUED_CALL -> "a main-thread call";
                case SOURCE -> "a GLib source";
                case NOTIFICATION -> "a notification";
                case SIGNAL -> "a signal handler";
            };
        }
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

    /**
     * Calls callback on the main thread along the route; then, in the same source once the
     * route's work is over, after (may be null).
     */
    static boolean call(Route route, Runnable callback, Runnable after) {
        return callOnMainThread(route.ordinal(), callback, after);
    }

    private static native boolean callOnMainThread(int route, Runnable callback, Runnable after);
}
