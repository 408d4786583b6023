package com.vmq.melotrax.pc.io.discwright;

/** Burns one audio CD: blocks the calling thread until the burn has ended. */
public final class MacBurnJob {
    static {
        System.loadLibrary("Discwright");
    }

    private MacBurnJob() {}

    /**
     * The burn: 0 when it was started and has ended (the outcome went to handleError),
     * -1 when the layout could not be built. The controller is any object with the burn
     * controller's methods (see BurnController).
     */
    public static native int xy1(Object controller, long device, double speedKBps,
                                 boolean underrunProtection, boolean testWrite);

    /** speedKBps 0: as fast as the burner can. A closed device is the handle 0, no device. */
    public static int burn(BurnController controller, BurnDevice device, double speedKBps,
                           boolean underrunProtection, boolean testWrite) {
        return device.whileOpen(handle -> xy1(controller, handle, speedKBps, underrunProtection, testWrite));
    }
}
