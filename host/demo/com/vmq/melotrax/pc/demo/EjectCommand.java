package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController;

/** Ejects every mounted audio CD and says how the last attempt went. */
final class EjectCommand implements DemoCommand {
    @Override
    public String name() {
        return "eject";
    }

    @Override
    public String usage() {
        return "eject every mounted audio CD";
    }

    @Override
    public int run(String[] args) {
        boolean lastFailed;
        try (MacAudioCDController controller = new MacAudioCDController((reference, name) -> {})) {
            lastFailed = controller.ejectAudioCDs();
        }
        System.out.println("eject returned " + lastFailed + ": " + (lastFailed
            ? "the last audio CD refused to eject"
            : "every audio CD found was ejected (or there was none)"));
        return lastFailed ? 1 : 0;
    }
}
