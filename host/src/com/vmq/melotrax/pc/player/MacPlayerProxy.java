package com.vmq.melotrax.pc.player;

import com.vmq.melotrax.pc.x.dS;

/**
 * libSonelle's audio file player: plays what a data source supplies on the default
 * output. createPlayer gives a handle (0 when the stream cannot be played); every
 * other native takes it, does nothing for 0, and throws java.lang.Exception with
 * "MacPlayerProxy_<name> failed with err=<status>" on failure. dealloc closes the data
 * source and frees the player; call it once.
 */
public class MacPlayerProxy {
    static {
        System.loadLibrary("Sonelle");
    }

    /** Told once per played region, on a native thread: status 0 and "" at the end. */
    public interface EndOfMediaListener {
        void endOfMedia(MacPlayerProxy player, int status, String text);
    }

    private volatile EndOfMediaListener listener;

    public void setEndOfMediaListener(EndOfMediaListener listener) {
        this.listener = listener;
    }

    public native long createPlayer(dS dataSource);

    public native void play(long handle) throws Exception;

    public native void pause(long handle) throws Exception;

    /** The file's length in milliseconds. */
    public native int getDuration(long handle) throws Exception;

    public native void setPlayTime(long handle, int millis) throws Exception;

    /** The position heard, in milliseconds. */
    public native int getPlayTime(long handle) throws Exception;

    /** 0 to 100; values outside are clamped. */
    public native void doSetVolume(long handle, int percent) throws Exception;

    public native int doGetVolume(long handle) throws Exception;

    public native void dealloc(long handle);

    /** Called by the library when the file has been played to its end. */
    public void handleEndOfMedia(int status, String text) {
        EndOfMediaListener current = listener;
        if (current != null) current.endOfMedia(this, status, text);
    }
}
