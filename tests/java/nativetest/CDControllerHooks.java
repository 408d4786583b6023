package nativetest;

import com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController;

/** libCinelet's CD-controller exports with any object as the caller. */
final class CDControllerHooks {
    static {
        try {
            // libCinelet must be loaded by the JVM (JNI_OnLoad) before the hooks reach it.
            Class.forName(MacAudioCDController.class.getName(), true,
                          CDControllerHooks.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            throw new ExceptionInInitializerError(e);
        }
        System.loadLibrary("cdcontroller_test");
    }

    private CDControllerHooks() {}

    /** acquireCounterpart on caller; the exception it left pending lands in raised[0]. */
    static native long acquireWith(Object caller, Throwable[] raised);

    static native int pollWith(Object caller, long handle);

    static native void releaseWith(Object caller, long handle);
}
