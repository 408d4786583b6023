package com.vmq.melotrax.pc.mediaplayer.osx;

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
    private long counterpart;

    public MacAudioCDController(Listener listener) {
        this.listener = listener;
        this.counterpart = acquireCounterpart();
    }

    /** Reports every mounted audio CD to the listener; the scan's end status (-35). */
    public synchronized int findAudioCDs() { return poll(open()); }

    /** Ejects every mounted audio CD; true when the last eject attempt failed. */
    public synchronized boolean ejectAudioCDs() { return eject(open(), null); }

    @Override
    public synchronized void close() {
        if (counterpart != 0) {
            releaseCounterpart(counterpart);
            counterpart = 0;
        }
    }

    private long open() {
        if (counterpart == 0)
            throw new IllegalStateException("the CD controller is closed");
        return counterpart;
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
