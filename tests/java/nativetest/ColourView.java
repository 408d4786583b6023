package nativetest;

import com.vmq.melotrax.pc.ui.NativeComponent;

/** A Canvas showing a test-only native view of one colour with a text entry. */
abstract class ColourView extends NativeComponent {
    private static final long serialVersionUID = 1L;

    final int rgb;
    private volatile long view;

    ColourView(int rgb) {
        this.rgb = rgb;
    }

    @Override
    protected long createNativeView() {
        view = make(rgb);
        return view;
    }

    long view() {
        return view;
    }

    /** Destroys the native view (it leaves the bridge first). */
    void release() {
        long v = view;
        view = 0;
        if (v != 0) free(v);
    }

    abstract long make(int rgb);

    abstract void free(long view);

    abstract int[] received(long view);

    abstract long deliveryThread(long view);

    abstract long buildThread(long view);

    abstract int detachedCount(long view);

    abstract String entryText(long view);

    abstract int liveViews();

    /** Leaves the bridge (the view library's first release step) without destroying the view. */
    abstract void forget(long view);

    /** Keeps the main thread busy for the time, from a call queued to it now. */
    abstract void holdMain(int millis);

    /** Gives the view the keyboard as its library would on request. */
    abstract void focus(long view);
}
