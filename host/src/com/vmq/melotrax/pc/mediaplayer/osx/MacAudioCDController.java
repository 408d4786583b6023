package com.vmq.melotrax.pc.mediaplayer.osx;

import com.vmq.melotrax.pc.NativeHandle;

/**
 * libCinelet's audio-CD controller. Each poll scans the mounted volumes once and calls
 * audioCDFound for every audio CD, on the polling thread, before it returns; the
 * controller remembers nothing between polls. Close it once when done.
 */
public class MacAudioCDController implements AutoCloseable {
    static { System.loadLibrary("Cinelet"); }

    /** Told of each audio CD a poll finds, in volume order. */
    public interface Listener {
        void audioCDFound(int referenceNumber, String name);
    }

    private final Listener listener;
    // Polls and ejects share the handle; close frees the native controller only once none
    // is running (a listener may close it from its callback).
    private final NativeHandle counterpart;

    public MacAudioCDController(Listener listener) {
        this.listener = listener;
        this.counterpart = new NativeHandle(acquireCounterpart(), this::releaseCounterpart);
    }

    /** Reports every mounted audio CD to the listener; the scan's end status (-35). */
    public int findAudioCDs() {
        Integer status = counterpart.use(handle -> handle == 0 ? null : poll(handle));
        if (status == null) throw closed();
        return status;
    }

    /** Ejects every mounted audio CD; true when the last eject attempt failed. */
    public boolean ejectAudioCDs() {
        Boolean failed = counterpart.use(handle -> handle == 0 ? null : eject(handle, null));
        if (failed == null) throw closed();
        return failed;
    }

    @Override
    public void close() {
        counterpart.release();
    }

    private static IllegalStateException closed() {
        return new IllegalStateException("the CD controller is closed");
    }

    /** Called by the library during a poll. */
    public void audioCDFound(int referenceNumber, String name) {
        listener.audioCDFound(referenceNumber, name);
    }

    public native long acquireCounterpart();

    public native void releaseCounterpart(long handle);

    public native int poll(long handle);

    public native boolean eject(long handle, Object unused);
}
