package com.vmq.melotrax.pc.io.discwright;

/** The attached disc burners, as libDiscwright sees them at the moment of each call. */
public final class Discwright {
    static {
        System.loadLibrary("Discwright");
    }

    private Discwright() {}

    /** The handle of the burner at the index (retained; release with BurnDevice.xy17), 0 past the end. */
    public static native long xy1(long unused, int index);

    /** The number of attached burners. */
    public static native int xy2();

    public static native long xy3();

    public static native void xy4();

    public static int deviceCount() {
        return xy2();
    }

    /** The burner at the index, or null; close it when done. */
    public static BurnDevice device(int index) {
        long handle = xy1(0, index);
        return handle == 0 ? null : new BurnDevice(handle);
    }
}
