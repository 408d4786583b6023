package com.vmq.melotrax.pc.mediaplayer.osx;

import java.awt.EventQueue;

/**
 * libCinelet's window-less audio player: a file, a URL or a whole audio file in a direct
 * buffer, played on the sound server. Every command and query goes through send (message
 * numbers of QTKitCommands); loads run on the native main thread, a file load from any
 * thread but the event-dispatch thread has finished when send returns. release frees
 * the native player; call it once.
 */
public class QTKitAudioPlayer {
    static {
        System.loadLibrary("Cinelet");
        initJavaMethods();
    }

    /** Told on a native thread: message 0 with no text when the audio has played to its end. */
    public interface CallbackListener {
        void callbackMessage(QTKitAudioPlayer player, int message, String text);
    }

    private final long handle;
    private volatile CallbackListener listener;
    private boolean released;

    public QTKitAudioPlayer() {
        handle = createNativeCounterpart();
    }

    public void setCallbackListener(CallbackListener listener) {
        this.listener = listener;
    }

    /** Sends one message; content is a String, a direct ByteBuffer or null. */
    public int send(int message, Object content) {
        return sendMessage(handle, message, content, EventQueue.isDispatchThread());
    }

    public synchronized void release() {
        if (released) return;
        released = true;
        releaseNativeCounterpart(handle);
    }

    public long handle() {
        return handle;
    }

    private native long createNativeCounterpart();

    private native void releaseNativeCounterpart(long handle);

    public native int sendMessage(long handle, int message, Object content,
                                  boolean isEventDispatchThread);

    private static native void initJavaMethods();

    /** Called by the library. */
    public void receiveCallbackMessage(int message, String text) {
        CallbackListener current = listener;
        if (current != null) current.callbackMessage(this, message, text);
    }
}
