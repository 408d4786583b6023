package nativetest;

import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import java.util.Arrays;

/** Device queries in a child JVM, for their log lines and for an environment of their own. */
public final class QueryScenario {
    private QueryScenario() {}

    public static void main(String[] args) {
        switch (args[0]) {
            case "list" -> System.out.println("count " + Discwright.xy2() + " first " + Discwright.xy1(0, 0)
                + " negative " + Discwright.xy1(0, -1));
            case "queries" -> {
                try (BurnDevice device = Discwright.device(0)) {
                    query(device);
                    device.ejectMedia();
                    query(device);
                }
            }
            default -> throw new IllegalArgumentException(args[0]);
        }
    }

    static void query(BurnDevice d) {
        System.out.println(d.name() + " " + d.maximumWriteSpeed() + " " + d.currentWriteSpeed() + " "
            + Arrays.toString(d.burnSpeeds()) + " " + d.canTestWrite() + " " + d.canUnderrunProtect() + " "
            + d.mediaPresence() + " " + d.isMediumReady() + " " + d.freeBlocks() + " " + d.deviceState() + " "
            + BurnDevice.xy2() + " " + BurnDevice.xy16());
    }
}
