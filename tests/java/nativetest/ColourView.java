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
}
