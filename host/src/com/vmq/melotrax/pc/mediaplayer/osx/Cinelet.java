package com.vmq.melotrax.pc.mediaplayer.osx;

import com.vmq.melotrax.pc.NativeHandle;
import com.vmq.melotrax.pc.ui.NativeComponent;
import java.util.concurrent.CopyOnWriteArrayList;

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
    // Queries share the handle; release frees the view only once none is running.
    private final transient NativeHandle counterpart = new NativeHandle(this::releaseNativeCounterpart);

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    @Override
    protected long createNativeView() {
        if (counterpart.isReleased() || counterpart.current() != 0) return counterpart.current();
        long made = createNativeCounterpart();
        if (counterpart.adopt(made)) return made;
        if (made != 0) releaseNativeCounterpart(made);  // released meanwhile
        return 0;
    }

    @Override
    protected long openView(long view) {
        // A release on another thread waits until the desktop has the view, then takes it back.
        return counterpart.use(handle -> handle != 0 && handle == view ? super.openView(handle) : 0L);
    }

    /** A query (duration, position, volume, state); 0 without a native view. */
    public int query(int message) {
        return counterpart.useInt(handle -> handle == 0 ? 0 : sendMessage(handle, message, null));
    }

    /** The native counterpart's handle, 0 before it exists and after release. */
    public long counterpart() {
        return counterpart.current();
    }

    /** Destroys the native view; the component stays empty afterwards. */
    public void release() {
        counterpart.release();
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
