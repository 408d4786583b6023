package com.vmq.melotrax.pc;

import java.util.function.LongConsumer;
import java.util.function.LongFunction;
import java.util.function.LongPredicate;
import java.util.function.LongToIntFunction;

/**
 * The host side's guard of one native counterpart's handle, the same for every class that
 * holds one. Each export on the handle runs inside {@code use}; {@link #release} makes the
 * handle dead at once (uses that start later pass 0, the handle of no counterpart) but frees
 * the counterpart only when no use runs any more: the last use to end frees it, on its own
 * thread. So no export ever runs on a freed counterpart, and a release from inside a use
 * (a listener releasing from its callback) never waits for itself.
 */
public final class NativeHandle {
    private final LongConsumer releaser;
    private long handle;  // 0: none yet, or released
    private boolean released;
    private int uses;
    private long deferred;  // released while in use: freed by the last use

    /** The counterpart is freed by {@code releaser}, exactly once. */
    public NativeHandle(LongConsumer releaser) {
        this.releaser = releaser;
    }

    /** A guard that holds {@code handle} (0: none) from the start. */
    public NativeHandle(long handle, LongConsumer releaser) {
        this(releaser);
        this.handle = handle;
    }

    /**
     * Takes a counterpart made later (once). False when the guard was released before, or
     * already holds one: the caller frees {@code made} itself.
     */
    public synchronized boolean adopt(long made) {
        if (released || handle != 0 || made == 0) return false;
        handle = made;
        return true;
    }

    /** True once released (whether or not there was a counterpart). */
    public synchronized boolean isReleased() {
        return released;
    }

    /** The live handle, 0 before the counterpart exists and after release. */
    public synchronized long current() {
        return handle;
    }

    /**
     * Runs {@code call} with the live handle, which stays live until it returns; before the
     * counterpart exists and after release with 0, which every export answers as "none".
     */
    public <R> R use(LongFunction<R> call) {
        long h = enter();
        try {
            return call.apply(h);
        } finally {
            if (h != 0) exit();
        }
    }

    public int useInt(LongToIntFunction call) {
        long h = enter();
        try {
            return call.applyAsInt(h);
        } finally {
            if (h != 0) exit();
        }
    }

    public boolean useBoolean(LongPredicate call) {
        long h = enter();
        try {
            return call.test(h);
        } finally {
            if (h != 0) exit();
        }
    }

    /** Makes the handle dead; the counterpart is freed now or when the last running use ends. */
    public void release() {
        long toFree;
        synchronized (this) {
            released = true;
            toFree = handle;
            handle = 0;
            if (toFree == 0) return;
            if (uses > 0) {
                deferred = toFree;
                return;
            }
        }
        releaser.accept(toFree);
    }

    private synchronized long enter() {
        if (handle != 0) uses++;
        return handle;
    }

    private void exit() {
        long toFree = 0;
        synchronized (this) {
            if (--uses == 0 && deferred != 0) {
                toFree = deferred;
                deferred = 0;
            }
        }
        if (toFree != 0) releaser.accept(toFree);
    }
}
