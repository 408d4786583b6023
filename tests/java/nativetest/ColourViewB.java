package nativetest;

/** A colour view from test library colourview_B_test. */
class ColourViewB extends ColourView {
    private static final long serialVersionUID = 1L;

    static {
        System.loadLibrary("colourview_B_test");
    }

    ColourViewB(int rgb) {
        super(rgb);
    }

    // @formatter:off
    @Override long make(int rgb) { return create(rgb); }
    @Override void free(long view) { release(view); }
    @Override int[] received(long view) { return receivedOf(view); }
    @Override long deliveryThread(long view) { return deliveryThreadOf(view); }
    @Override long buildThread(long view) { return buildThreadOf(view); }
    @Override int detachedCount(long view) { return detachedCountOf(view); }
    @Override String entryText(long view) { return entryTextOf(view); }
    @Override int liveViews() { return liveViewCount(); }
    @Override void forget(long view) { forgetOf(view); }
    @Override void holdMain(int millis) { holdMainThread(millis); }
    @Override void focus(long view) { focusOf(view); }
    // @formatter:on

    private static native long create(int rgb);
    private static native void release(long view);
    private static native int[] receivedOf(long view);
    private static native long deliveryThreadOf(long view);
    private static native long buildThreadOf(long view);
    private static native int detachedCountOf(long view);
    private static native String entryTextOf(long view);
    private static native int liveViewCount();
    private static native void forgetOf(long view);
    private static native void holdMainThread(int millis);
    private static native void focusOf(long view);
}
