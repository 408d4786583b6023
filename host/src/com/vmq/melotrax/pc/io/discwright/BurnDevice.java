package com.vmq.melotrax.pc.io.discwright;

import com.vmq.melotrax.pc.NativeHandle;
import java.util.function.LongToIntFunction;

/**
 * One burner, held through a native handle until close(). Speeds are in kB/s (1x = 176.4).
 * After close every query answers as for the handle 0, no device.
 */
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

    // Queries and a burn share the handle; close frees it only once none is running.
    private final NativeHandle handle;

    BurnDevice(long handle) {
        this.handle = new NativeHandle(handle, BurnDevice::xy17);
    }

    /** The device's handle, 0 after close. */
    public long handle() {
        return handle.current();
    }

    public String name() {
        return handle.use(BurnDevice::xy1);
    }

    public boolean ejectMedia() {
        return handle.useBoolean(BurnDevice::xy3);
    }

    public boolean writesCD() {
        return handle.useBoolean(BurnDevice::xy4);
    }

    public int maximumWriteSpeed() {
        return handle.useInt(BurnDevice::xy5);
    }

    public int currentWriteSpeed() {
        return handle.useInt(BurnDevice::xy6);
    }

    public int[] burnSpeeds() {
        return handle.use(BurnDevice::xy8);
    }

    public boolean canTestWrite() {
        return handle.useBoolean(BurnDevice::xy9);
    }

    public boolean canUnderrunProtect() {
        return handle.useBoolean(BurnDevice::xy10);
    }

    /** 0 present, 1 none, -1 in between. */
    public int mediaPresence() {
        return handle.useInt(BurnDevice::xy12);
    }

    /** A blank CD-R or CD-RW is loaded. */
    public boolean isMediumReady() {
        return handle.useBoolean(BurnDevice::xy13);
    }

    public int freeBlocks() {
        return handle.useInt(BurnDevice::xy14);
    }

    /** 0 in transition, 1 present, 2 none. */
    public int deviceState() {
        return handle.useInt(BurnDevice::xy15);
    }

    /** Runs a burn on this device's handle, which stays live until the burn has ended. */
    int whileOpen(LongToIntFunction burn) {
        return handle.useInt(burn);
    }

    @Override
    public void close() {
        handle.release();
    }
}
