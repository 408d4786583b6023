package com.vmq.melotrax.pc.ui;

import java.awt.AWTEvent;
import java.awt.Canvas;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.GraphicsConfiguration;
import java.awt.Toolkit;
import java.awt.Window;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.FocusAdapter;
import java.awt.event.FocusEvent;
import java.awt.event.HierarchyEvent;
import java.awt.event.MouseEvent;
import java.util.ArrayDeque;

/**
 * An AWT Canvas that shows a native view (a counterpart made by a view library) inside
 * its rectangle. The view's window follows the Canvas: its size, moves, hiding and
 * showing, a new parent; it is taken out on removeNotify. Messages reach the view's
 * message entry on the desktop's main thread, in the order sent, without waiting.
 *
 * <p>Keyboard: a click into the view gives it the X input focus; a click into an AWT
 * component of its window takes it back. While the view has the keys this Canvas is AWT's
 * focus owner, so a window manager that activates the window after the click (or later)
 * brings the keys back into the view, not to AWT.
 *
 * <p>Scale: the view covers the Canvas's device pixels whatever the JDK's UI scale and
 * GTK's; the view is told the JDK's scale for the Canvas (a page lays out in its units).
 *
 * <p>Threads: {@link #createNativeView} runs on the event-dispatch thread; messages may
 * be sent from any thread. removeNotify waits until the view's window is out of the
 * Canvas, so code that the main thread runs must never wait for the event-dispatch thread.
 */
public abstract class NativeComponent extends Canvas {
    private static final long serialVersionUID = 1L;

    static {
        // A GTK look-and-feel chosen later must share GTK 3 with the views (GTK 2 cannot
        // run beside it).
        if (System.getProperty("jdk.gtk.version") == null) System.setProperty("jdk.gtk.version", "3");
        Toolkit.getDefaultToolkit();  // AWT's native side first: JAWT needs it
        System.loadLibrary("jawt");
        System.loadLibrary("melotrax-desktop");
        Toolkit.getDefaultToolkit().addAWTEventListener(NativeComponent::pressed, AWTEvent.MOUSE_EVENT_MASK);
    }

    private final transient Object messageLock = new Object();
    private final transient Object windowLock = new Object();
    private final transient ArrayDeque<Object[]> early = new ArrayDeque<>();
    private boolean created;   // createNativeView has run (guarded by messageLock)
    private long bridge;       // 0: no view (guarded by messageLock)
    private boolean attached;  // the view's window is in this Canvas (guarded by windowLock)
    private boolean viewMade;  // event-dispatch thread only
    // The component whose view took the keyboard last, until AWT's focus moves on to
    // another component (event-dispatch thread only).
    private static NativeComponent viewWithKeys;
    // The last of the desktop's keyboard wishes (a click into a view, a view's own request)
    // this thread has seen; a take sent with an older one is dropped on the main thread, as
    // a newer wish is on its way here (event-dispatch thread only).
    private static int wishesSeen;

    protected NativeComponent() {
        addComponentListener(new ComponentAdapter() {
            @Override
            public void componentShown(ComponentEvent e) {
                followVisibility();
            }

            @Override
            public void componentHidden(ComponentEvent e) {
                followVisibility();
            }
        });
        addHierarchyListener(e -> {
            if ((e.getChangeFlags() & HierarchyEvent.SHOWING_CHANGED) != 0) followVisibility();
        });
        // A move to a screen of another scale.
        addPropertyChangeListener("graphicsConfiguration", e -> followScale());
        addFocusListener(new FocusAdapter() {
            @Override
            public void focusGained(FocusEvent e) {
                // After AWT's own focus events of this moment: focus may move on at once.
                if (viewWithKeys == NativeComponent.this) EventQueue.invokeLater(() -> {
                    if (viewWithKeys == NativeComponent.this && isFocusOwner()) focusView(true);
                });
            }

            @Override
            public void focusLost(FocusEvent e) {
                // The window was deactivated, or AWT is giving its focus owner back after an
                // activation (through the component that had it before the click into the
                // view, then this one): the view keeps the keys. A press elsewhere in the
                // window takes them (pressed).
                if (e.isTemporary() || e.getCause() == FocusEvent.Cause.ACTIVATION) return;
                if (viewWithKeys == NativeComponent.this) viewWithKeys = null;
                focusView(false);
            }
        });
    }

    /**
     * Makes the native counterpart; called once, on the event-dispatch thread, when the
     * component first has its native peer. 0: no view (the component stays empty).
     */
    protected abstract long createNativeView();

    /**
     * Hands the view made by createNativeView to the desktop, which shows it from here on;
     * the bridge, 0 when it cannot show it. A subclass whose view may be released meanwhile
     * keeps it from release for the call and answers 0 for a view released already.
     */
    protected long openView(long view) {
        return nativeOpen(view);
    }

    /** Delivers the pair to the view's message entry on the main thread, in order. */
    public void sendMessage(int message, Object content) {
        synchronized (messageLock) {
            if (!created) {
                early.add(new Object[] {message, content});
            } else if (bridge != 0) {
                nativeSend(bridge, message, content);
            }
        }
    }

    @Override
    public void addNotify() {
        super.addNotify();
        // Later on the event-dispatch thread: never view code under AWT's tree lock.
        EventQueue.invokeLater(this::connect);
    }

    @Override
    public void removeNotify() {
        if (viewWithKeys == this) viewWithKeys = null;
        synchronized (windowLock) {
            long b = bridge();
            if (attached && b != 0) nativeDetach(b);
            attached = false;
        }
        super.removeNotify();
    }

    private void connect() {
        if (!isDisplayable()) return;  // removed again before this ran
        long b = createOnce();
        if (b == 0) return;
        synchronized (windowLock) {
            if (!attached && isDisplayable()) attached = nativeAttach(b, uiScale());
        }
        followVisibility();
    }

    /** The JDK's UI scale for this Canvas: device pixels per user-space pixel. */
    private double uiScale() {
        GraphicsConfiguration gc = getGraphicsConfiguration();
        return gc == null ? 1.0 : gc.getDefaultTransform().getScaleX();
    }

    /**
     * A press on another component of the window whose view has the keys: they go back to
     * AWT. Without a window manager AWT takes them itself; a window manager that saw its
     * window focused all along (the view's window lies inside it) does not hand them back.
     */
    private static void pressed(AWTEvent event) {
        NativeComponent keys = viewWithKeys;
        if (keys == null || event.getID() != MouseEvent.MOUSE_PRESSED || event.getSource() == keys) return;
        if (!(event.getSource() instanceof Component c) || windowOf(c) != windowOf(keys)) return;
        viewWithKeys = null;
        keys.focusView(false);
    }

    private static Window windowOf(Component c) {
        while (c != null && !(c instanceof Window)) c = c.getParent();
        return (Window) c;
    }

    /**
     * The view took the keyboard (a click into it) or asked for it; called on the desktop's
     * main thread with the wish's serial.
     */
    private void viewTookFocus(int wish) {
        EventQueue.invokeLater(() -> {
            wishesSeen = wish;
            viewWithKeys = this;
            if (isFocusOwner()) {
                // AWT has its window back already (the window manager's activation after the
                // click) and gave this Canvas the focus before it knew: the keys go back now.
                focusView(true);
            } else {
                requestFocusInWindow();  // granted now, or once the window is activated again
            }
        });
    }

    private void focusView(boolean take) {
        synchronized (windowLock) {
            long b = bridge();
            if (attached && b != 0) nativeFocus(b, take, wishesSeen);
        }
    }

    private void followScale() {
        synchronized (windowLock) {
            long b = bridge();
            if (attached && b != 0) nativeSetScale(b, uiScale());
        }
    }

    private long createOnce() {
        if (!viewMade) {
            viewMade = true;
            // Outside the message lock: the view's own code may send messages.
            long view = createNativeView();
            long made = view == 0 ? 0 : openView(view);
            if (view == 0) {
                System.err.println(getClass().getName() + ": no native view; the component stays empty");
            } else if (made == 0) {
                System.err.println(getClass().getName()
                                   + ": the view was released, or the desktop's main thread is not running; it stays hidden");
            }
            synchronized (messageLock) {
                bridge = made;
                created = true;
                for (Object[] m; (m = early.poll()) != null; ) {
                    if (made != 0) nativeSend(made, (Integer) m[0], m[1]);
                }
            }
        }
        return bridge();
    }

    private long bridge() {
        synchronized (messageLock) {
            return bridge;
        }
    }

    private void followVisibility() {
        synchronized (windowLock) {
            long b = bridge();
            if (attached && b != 0) nativeSetVisible(b, isShowing());
        }
    }

    private static native long nativeOpen(long view);

    private static native void nativeSend(long bridge, int message, Object content);

    private native boolean nativeAttach(long bridge, double uiScale);

    private static native void nativeSetScale(long bridge, double uiScale);

    private static native void nativeFocus(long bridge, boolean take, int wishesSeen);

    private static native void nativeDetach(long bridge);

    private static native void nativeSetVisible(long bridge, boolean visible);

}
