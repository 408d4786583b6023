package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;

/** Lists the burners with their speeds, abilities and loaded medium. */
final class BurnersCommand implements DemoCommand {
    static final double SPEED_1X = 176.4;

    @Override
    public String name() {
        return "burners";
    }

    @Override
    public String usage() {
        return "list the disc burners: name, speeds, abilities, medium";
    }

    @Override
    public int run(String[] args) {
        int count = Discwright.deviceCount();
        if (count == 0) {
            System.out.println(noBurnerHelp());
            return 1;
        }
        System.out.println("Burners: " + count);
        for (int i = 0; i < count; i++) {
            try (BurnDevice device = Discwright.device(i)) {
                if (device == null) continue;  // detached since the count
                describe(i, device);
            }
        }
        return 0;
    }

    static String noBurnerHelp() {
        return "No burner found. To burn into a BIN/CUE disc image instead, attach the image recorder:\n"
            + "  MELOTRAX_IMAGE_RECORDER=/path/to/disc.cue ./dev run burn FILE...";
    }

    static String speed(int kiloBytesPerSecond) {
        return kiloBytesPerSecond + " (" + Math.round(kiloBytesPerSecond / SPEED_1X) + "x)";
    }

    static void describe(int index, BurnDevice device) {
        System.out.printf("  [%d] %s%n", index, device.name());
        System.out.printf("      writes CD: %s, test write: %s, underrun protection: %s%n",
            yes(device.writesCD()), yes(device.canTestWrite()), yes(device.canUnderrunProtect()));
        StringBuilder offered = new StringBuilder();
        for (int s : device.burnSpeeds()) offered.append(' ').append(speed(s));
        System.out.printf("      speeds in kB/s: maximum %s, current %s, offered%s%n",
            speed(device.maximumWriteSpeed()), speed(device.currentWriteSpeed()),
            offered.length() == 0 ? " none" : offered);
        System.out.println("      medium: " + medium(device));
    }

    static String medium(BurnDevice device) {
        switch (device.deviceState()) {
            case 2:
                return "none";
            case 1:
                if (!device.isMediumReady()) return "loaded, but not a blank CD-R or CD-RW";
                int blocks = device.freeBlocks();
                return String.format("blank CD-R or CD-RW, %d free blocks (%d:%02d of audio)", blocks,
                    blocks / 75 / 60, blocks / 75 % 60);
            default:
                return "changing (loading or ejecting)";
        }
    }

    static String yes(boolean value) {
        return value ? "yes" : "no";
    }
}
