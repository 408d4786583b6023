package com.vmq.melotrax.pc.io.discwright;

/** One burner, held through a native handle until close(). Speeds are in kB/s (1x = 176.4). */
public final class BurnDevice implements AutoCloseable {
    static {
        System.loadLibrary("Discwright");
    }

    public static native String xy1(long handle);
    public static native int xy2();
    public static native boolean xy3(long handle);
    public static native boolean xy4(long handle);
    public static native int xy5(long handle);
    public static native int xy6(long handle);
    public static native int[] xy8(long handle);
    public static native boolean xy9(long handle);
    public static native boolean xy10(long handle);
    public static native int xy12(long handle);
    public static native boolean xy13(long handle);
    public static native int xy14(long handle);
    public static native int xy15(long handle);
    public static native int xy16();
    public static native void xy17(long handle);

    /** xy12: the medium is present. */
    public static final int MEDIA_PRESENT = 0;
    /** xy12: no medium. */
    public static final int MEDIA_NONE = 1;

    private long handle;

    BurnDevice(long handle) {
        this.handle = handle;
    }

    public long handle() {
        return handle;
    }

    public String name() {
        return xy1(handle);
    }

    public boolean ejectMedia() {
        return xy3(handle);
    }

    public boolean writesCD() {
        return xy4(handle);
    }

    public int maximumWriteSpeed() {
        return xy5(handle);
    }

    public int currentWriteSpeed() {
        return xy6(handle);
    }

    public int[] burnSpeeds() {
        return xy8(handle);
    }

    public boolean canTestWrite() {
        return xy9(handle);
    }

    public boolean canUnderrunProtect() {
        return xy10(handle);
    }

    /** 0 present, 1 none, -1 in between. */
    public int mediaPresence() {
        return xy12(handle);
    }

    /** A blank CD-R or CD-RW is loaded. */
    public boolean isMediumReady() {
        return xy13(handle);
    }

    public int freeBlocks() {
        return xy14(handle);
    }

    /** 0 in transition, 1 present, 2 none. */
    public int deviceState() {
        return xy15(handle);
    }

    @Override
    public void close() {
        if (handle != 0) xy17(handle);
        handle = 0;
    }
}
