package com.vmq.melotrax.pc;

import java.util.function.LongConsumer;
import java.util.function.LongFunction;
import java.util.function.LongPredicate;
import java.util.function.LongToIntFunction;

/**
 * The host side's guard of one native counterpart's handle, the same for every class that
 * holds one. Each export on the handle runs inside {@code use}; {@link #release} makes the
 * handle dead at once (uses that start later pass 0, the handle of no counterpart) and frees
 * the counterpart once the uses running on other threads have returned, so no export ever
 * runs on a freed counterpart. Called from inside a use on its own thread (a listener
 * releasing from its callback), it does not wait for itself: the freeing is left to that
 * use, and happens when it returns.
 */
public final class NativeHandle {
    private final LongConsumer releaser;
    private final ThreadLocal<int[]> ownUses = ThreadLocal.withInitial(() -> new int[1]);
    private long handle;  // 0: none yet, or released
    private boolean released;
    private int uses;
    private long deferred;  // released from inside a use: freed when the uses are over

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
        return use(h -> call.applyAsInt(h));
    }

    public boolean useBoolean(LongPredicate call) {
        return use(h -> call.test(h));
    }

    /**
     * Makes the handle dead and frees the counterpart: now, once the uses on other threads
     * have returned; or, from inside a use on this thread, when the uses are over.
     */
    public void release() {
        long toFree;
        synchronized (this) {
            released = true;
            toFree = handle;
            handle = 0;
            if (toFree == 0) return;
            if (ownUses.get()[0] > 0) {
                deferred = toFree;
                return;
            }
            boolean interrupted = false;
            while (uses > 0) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    interrupted = true;
                }
            }
            if (interrupted) Thread.currentThread().interrupt();
        }
        releaser.accept(toFree);
    }

    private synchronized long enter() {
        if (handle == 0) return 0;
        uses++;
        ownUses.get()[0]++;
        return handle;
    }

    private void exit() {
        long toFree = 0;
        synchronized (this) {
            ownUses.get()[0]--;
            if (--uses == 0) {
                toFree = deferred;
                deferred = 0;
                notifyAll();
            }
        }
        if (toFree != 0) releaser.accept(toFree);
    }
}
