package com.vmq.melotrax.pc.mediaplayer.osx;

import com.vmq.melotrax.pc.ui.NativeComponent;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.locks.ReentrantReadWriteLock;

/**
 * A movie shown inside this Canvas. Commands (loads, play, pause, seek, volume, full
 * screen, display options) go to the native view as bridge messages ({@link #sendMessage});
 * queries ({@link #query}) are answered at once on the calling thread. The view calls
 * {@link #receiveCallbackMessage} with 0 at the end of the movie, on a native thread.
 * Message numbers: {@link QTKitCommands}.
 */
public class Cinelet extends NativeComponent {
    private static final long serialVersionUID = 1L;

    static {
        System.loadLibrary("Cinelet");
        initJavaMethods();
    }

    /** Told of the view's callback messages. */
    public interface Listener {
        void callbackMessage(int message, String text);
    }

    private final transient CopyOnWriteArrayList<Listener> listeners = new CopyOnWriteArrayList<>();
    // Queries share the handle; release takes it away only once none is running.
    private final transient ReentrantReadWriteLock handleLock = new ReentrantReadWriteLock();
    private long counterpart;  // guarded by handleLock
    private boolean released;  // guarded by handleLock

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    @Override
    protected long createNativeView() {
        handleLock.writeLock().lock();
        try {
            if (released || counterpart != 0) return counterpart;
            counterpart = createNativeCounterpart();
            return counterpart;
        } finally {
            handleLock.writeLock().unlock();
        }
    }

    /** A query (duration, position, volume, state); 0 without a native view. */
    public int query(int message) {
        handleLock.readLock().lock();
        try {
            return counterpart == 0 ? 0 : sendMessage(counterpart, message, null);
        } finally {
            handleLock.readLock().unlock();
        }
    }

    /** The native counterpart's handle, 0 before it exists and after release. */
    public long counterpart() {
        handleLock.readLock().lock();
        try {
            return counterpart;
        } finally {
            handleLock.readLock().unlock();
        }
    }

    /** Destroys the native view; the component stays empty afterwards. */
    public void release() {
        long handle;
        handleLock.writeLock().lock();
        try {
            released = true;
            handle = counterpart;
            counterpart = 0;
        } finally {
            handleLock.writeLock().unlock();
        }
        if (handle != 0) releaseNativeCounterpart(handle);
    }

    /** From the native view, on any thread: 0 (and no text) at the end of the movie. */
    public void receiveCallbackMessage(int message, String text) {
        for (Listener listener : listeners) {
            listener.callbackMessage(message, text);
        }
    }

    private native long createNativeCounterpart();

    private native void releaseNativeCounterpart(long handle);

    private native int sendMessage(long handle, int message, Object content);

    private static native void initJavaMethods();
}
