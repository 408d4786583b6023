package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/**
 * The device queries against the image recorder, which ctest attaches for this class
 * (MELOTRAX_IMAGE_RECORDER); the machine has no drive libburn could find.
 */
class BurnDeviceQueriesTest {
    static final int[] BLANK_CDR_SPEEDS = {705, 1411, 2822, 4233, 5644, 7056, 8467, 9172};

    @Test
    void theRecorderIsTheOnlyDevice() {
        assertEquals(1, Discwright.xy2());
        assertEquals(0, Discwright.xy1(0, 1));
        assertEquals(0, Discwright.xy1(0, -1));
        assertEquals(1, Discwright.xy3());
    }

    @Test
    void withoutRecorderAndDriveThereAreNoDevices() {
        Map<String, String> env = new HashMap<>();
        env.put("MELOTRAX_IMAGE_RECORDER", null);
        ChildJvm.Result result = ChildJvm.run(env, QueryScenario.class, 60, "list");
        assertEquals("count 0 first 0 negative 0", result.stdout().strip());
    }

    @Test
    void aLoadedRecorderAnswersLikeABlankCdR() {
        try (BurnDevice device = Discwright.device(0)) {
            assertEquals("IMAGE CD Recorder", device.name());
            assertTrue(device.writesCD());
            assertEquals(9172, device.maximumWriteSpeed());
            assertEquals(9172, device.currentWriteSpeed());
            assertArrayEquals(BLANK_CDR_SPEEDS, device.burnSpeeds(), "kB/s truncated, no speed factor");
            assertTrue(device.canTestWrite());
            assertTrue(device.canUnderrunProtect());
            assertEquals(0, device.mediaPresence());
            assertEquals(1, device.deviceState());
            assertTrue(device.isMediumReady());
            assertEquals(359849, device.freeBlocks());
            assertEquals(0, BurnDevice.xy2());
        }
    }

    @Test
    void ejectingEmptiesTheTrayAndClosingLoadsABlank() {
        long first = Discwright.xy1(0, 0);
        long second = Discwright.xy1(0, 0);
        try {
            assertTrue(BurnDevice.xy3(first));
            // The second handle holds the same device: it sees the open tray.
            assertEquals(1, BurnDevice.xy12(second));
            assertEquals(2, BurnDevice.xy15(second));
            assertFalse(BurnDevice.xy13(second));
            assertEquals(0, BurnDevice.xy14(second));
            assertEquals(0, BurnDevice.xy5(second));
            assertArrayEquals(new int[0], BurnDevice.xy8(second));
            BurnDevice.xy17(first);
            first = 0;
            assertTrue(BurnDevice.xy3(second));
            assertEquals(0, BurnDevice.xy12(second));
            assertTrue(BurnDevice.xy13(second));
        } finally {
            if (first != 0) BurnDevice.xy17(first);
            BurnDevice.xy17(second);
        }
    }

    @Test
    void handleZeroIsADeviceThatKnowsNothing() {
        assertNull(BurnDevice.xy1(0));
        assertFalse(BurnDevice.xy3(0));
        assertEquals(0, BurnDevice.xy12(0));
        assertEquals(0, BurnDevice.xy15(0));
        assertArrayEquals(new int[0], BurnDevice.xy8(0));
        BurnDevice.xy17(0);
    }

    @Test
    void queriesWriteTheirLogLines() {
        ChildJvm.Result result = ChildJvm.run(Map.of(), QueryScenario.class, 60, "queries");
        assertEquals(List.of(
                "IMAGE CD Recorder 9172 9172 [705, 1411, 2822, 4233, 5644, 7056, 8467, 9172] true true 0 true 359849 1 0 0",
                "IMAGE CD Recorder 0 0 [] true true 1 false 0 2 0 0"),
            result.stdout().lines().toList());
        String log = result.stderr();
        for (String line : List.of("device name: IMAGE CD Recorder", "max write speed: 9172",
                 "current write speed: 9172", "CD write simulation supported: 1", "can underrun protect: 1",
                 "mediaType: DRDeviceMediaTypeCDR", "isMediumReady: 1", "free blocks: 359849",
                 "current device state: 1", "*** WARNING *** method is not supported on Mac OS X",
                 "warning: maxSpeed is nil", "max write speed: 0", "warning: currentSpeed is nil",
                 "warning: supportedSpeeds array is nil", "mediaType: (null)", "isMediumReady: 0",
                 "free blocks: (null)", "current device state: 2")) {
            assertTrue(log.contains("] " + line + "\n"), line + " in:\n" + log);
        }
    }
}
