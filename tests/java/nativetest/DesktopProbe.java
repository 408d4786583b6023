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

    /** Where the X input focus is, for a failing check's message. */
    static native String focusWindow();

    /** Where the X server has a heavyweight component's window {x, y, width, height}; null without one. */
    static native int[] componentArea(java.awt.Component component);

    /** Where the X server has the top-level window of this title; null when there is none. */
    static native int[] windowPosition(String title);

    /** Sends the top-level window of this title a window manager's WM_TAKE_FOCUS; false without one. */
    static native boolean offerFocus(String title);
}
