package com.vmq.melotrax.pc.mediaplayer.osx;

import com.vmq.melotrax.pc.NativeHandle;
import java.awt.EventQueue;

/**
 * libCinelet's window-less audio player: a file, a URL or a whole audio file in a direct
 * buffer, played on the sound server. Every command and query goes through send (message
 * numbers of QTKitCommands); loads run on the native main thread, a file load from any
 * thread but the event-dispatch thread has finished when send returns. release frees
 * the native player; sends after it answer 0.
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

    // Sends share the handle; release frees the native player only once none is running.
    private final NativeHandle handle;
    private volatile CallbackListener listener;

    public QTKitAudioPlayer() {
        handle = new NativeHandle(createNativeCounterpart(), this::releaseNativeCounterpart);
    }

    public void setCallbackListener(CallbackListener listener) {
        this.listener = listener;
    }

    /** Sends one message; content is a String, a direct ByteBuffer or null. 0 after release. */
    public int send(int message, Object content) {
        boolean dispatchThread = EventQueue.isDispatchThread();
        return handle.useInt(h -> sendMessage(h, message, content, dispatchThread));
    }

    /** Frees the native player (once a send running now has returned); later calls do nothing. */
    public void release() {
        handle.release();
    }

    /** The native player's handle, 0 after release. */
    public long handle() {
        return handle.current();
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
