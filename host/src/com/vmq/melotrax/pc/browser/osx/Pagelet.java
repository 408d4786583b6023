package com.vmq.melotrax.pc.browser.osx;

import com.vmq.melotrax.pc.ui.NativeComponent;
import java.util.concurrent.locks.ReentrantReadWriteLock;

/**
 * A web browser inside an AWT window. The host approves every navigation, opens new
 * browser windows when a page asks for one and hears of page loads, failures and progress.
 *
 * <p>The library calls {@link #canNavigateToUrl}, {@link #receiveNavigationMessage} and
 * {@link #createNewWindow} on the desktop's main thread; the host's answers must not wait
 * for the event-dispatch thread.
 */
public class Pagelet extends NativeComponent {
    private static final long serialVersionUID = 1L;

    public static final int MSG_NAVIGATE = 0;
    public static final int MSG_STOP_LOADING = 1;
    public static final int MSG_GO_BACK = 2;
    public static final int MSG_GO_FORWARD = 3;
    public static final int MSG_RELOAD = 4;
    public static final int MSG_CLOSE_VIEW = 5;
    public static final int MSG_ENABLE_CONTEXT_MENU = 6;
    public static final int MSG_DISABLE_CONTEXT_MENU = 7;
    public static final int MSG_REQUEST_FOCUS = 8;

    /** Navigation messages: the main frame has loaded (also right after back or forward). */
    public static final int NAV_LOADED = 0;
    /** A load failed, in any frame. */
    public static final int NAV_FAILED = 1;
    /** Progress: "0.0", estimates, "1.0". */
    public static final int NAV_PROGRESS = 2;
    /** A new browser view was opened for the page; the text is its handle. */
    public static final int NAV_NEW_WINDOW = 3;

    /** What the host decides and hears. */
    public interface Host {
        boolean canNavigateToUrl(Pagelet view, String url, byte[] body);

        void navigationMessage(Pagelet view, int id, String text);

        /** A new view for a page's request: its {@link #createNSViewLong} handle, or 0. */
        long createNewWindow(Pagelet view);
    }

    static {
        System.loadLibrary("Pagelet");
        initJavaMethods();
    }

    private final transient Host host;
    // getURL shares the handle; release takes it away only once none is running. No lock is
    // held while the native side waits for the main thread, which may be calling the host.
    private final transient ReentrantReadWriteLock handleLock = new ReentrantReadWriteLock();
    private long handle;  // guarded by handleLock
    private boolean released;  // guarded by handleLock

    public Pagelet(Host host) {
        this.host = host;
    }

    /**
     * Makes the native view if it is not made yet; any thread. 0 when none can be made, and
     * after {@link #release}.
     */
    public long createNSViewLong() {
        handleLock.readLock().lock();
        try {
            if (released || handle != 0) return handle;
        } finally {
            handleLock.readLock().unlock();
        }
        // Made without the lock: the main thread may make this view at the same time (a
        // page's new window) while another thread waits for it to make this one.
        long made = createNSViewLongImpl();
        boolean kept;
        handleLock.writeLock().lock();
        try {
            kept = !released && handle == 0;
            if (kept) handle = made;
        } finally {
            handleLock.writeLock().unlock();
        }
        if (!kept && made != 0) releaseNSView(made);
        return handle();
    }

    @Override
    protected long createNativeView() {
        return createNSViewLong();
    }

    /** Loads the URL; with a POST body (ASCII text) as a POST. */
    public void navigate(String url, String postBody) {
        sendMessage(MSG_NAVIGATE, new String[] {url, postBody});
    }

    /** The main frame's URL, null without a page (and before the view or after release). */
    public String getURL() {
        handleLock.readLock().lock();
        try {
            return handle == 0 ? null : getURL(handle);
        } finally {
            handleLock.readLock().unlock();
        }
    }

    /** Gives the native view up, once; the component stays empty afterwards. Any thread. */
    public void release() {
        long given;
        handleLock.writeLock().lock();
        try {
            released = true;
            given = handle;
            handle = 0;
        } finally {
            handleLock.writeLock().unlock();
        }
        if (given != 0) releaseNSView(given);
    }

    /** The native view's handle, 0 before it exists and after release. */
    public long handle() {
        handleLock.readLock().lock();
        try {
            return handle;
        } finally {
            handleLock.readLock().unlock();
        }
    }

    public boolean canNavigateToUrl(String url, byte[] body) {
        return host.canNavigateToUrl(this, url, body);
    }

    public void receiveNavigationMessage(int id, String text) {
        host.navigationMessage(this, id, text);
    }

    public String getBridgeMessageParamAsString(Object message, int index) {
        String[] params = (String[]) message;
        return index >= 0 && index < params.length ? params[index] : null;
    }

    public long createNewWindow() {
        return host.createNewWindow(this);
    }

    private native long createNSViewLongImpl();

    private native void releaseNSView(long handle);

    private static native void initJavaMethods();

    private native String getURL(long handle);
}
