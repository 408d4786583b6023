package nativetest;

/** GTK's own scales on this desktop, as the desktop's main thread sees them; the X screen. */
final class DesktopProbe {
    static {
        System.loadLibrary("desktop_probe_test");
    }

    private DesktopProbe() {}

    /** Device pixels per GTK pixel; 0 without a main thread. */
    static native int gtkWindowScale();

    /** GTK's text resolution against 96 dpi. */
    static native double gtkTextScale();

    /**
     * The screen in device pixels, 0xRRGGBB row by row, from the root window of the X server
     * that shows it (MELOTRAX_SEAT_DISPLAY when set, else DISPLAY); null off the screen.
     */
    static native int[] capture(int x, int y, int width, int height);

    /** The X input focus is on a window inside the rectangle (device pixels of the screen). */
    static native boolean focusWithin(int x, int y, int width, int height);

    /**
     * The view on this Canvas has the keyboard and AWT is done handing it over: the X focus is
     * in the view and AWT's window, inactive while a view has the keys, will give them back to
     * the Canvas. Until then AWT may still take the X focus once more (a focus request it
     * serves late), and a key typed then is AWT's.
     */
    static boolean keysSettledIn(java.awt.Component canvas, java.awt.Rectangle device) {
        if (!focusWithin(device.x, device.y, device.width, device.height)) return false;
        return Screen.onEdt(() -> {
            java.awt.Window window = javax.swing.SwingUtilities.getWindowAncestor(canvas);
            return window != null && !window.isFocused() && window.getMostRecentFocusOwner() == canvas;
        });
    }

    /** Where the X input focus is, for a failing check's message. */
    static native String focusWindow();

    /** Where the X server has a heavyweight component's window {x, y, width, height}; null without one. */
    static native int[] componentArea(java.awt.Component component);

    /** Where the X server has the top-level window of this title; null when there is none. */
    static native int[] windowPosition(String title);

    /** Sends the top-level window of this title a window manager's WM_TAKE_FOCUS; false without one. */
    static native boolean offerFocus(String title);
}
