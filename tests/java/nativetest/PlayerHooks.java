package nativetest;

import com.vmq.melotrax.pc.player.MacPlayerProxy;

/** libSonelle's createPlayer with a data source of any class. */
final class PlayerHooks {
    static {
        new MacPlayerProxy();  // libSonelle first, with its JNI_OnLoad
        System.loadLibrary("player_test");
    }

    private PlayerHooks() {}

    static native long createPlayerWith(MacPlayerProxy proxy, Object source);
}
