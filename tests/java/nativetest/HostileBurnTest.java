package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.io.discwright.MacBurnJob;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.dS;
import com.vmq.melotrax.pc.x.ky;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The burn export on the image recorder (attached by ctest) with controllers, items and
 * data sources that throw, answer nonsense, lie or block: the job's result and exactly
 * one outcome notice, never a crash, a hang or a JNI misuse; every global reference and
 * attached thread gone afterwards.
 */
class HostileBurnTest {
    static final int BLOCK = 2352;

    enum Fault {
        NONE, COUNT_THROWS, COUNT_NEGATIVE, COUNT_TOO_LARGE, OPEN_THROWS, OPEN_NULL, ITEM_NULL,
        LENGTH_NEGATIVE, LENGTH_LONGER_THAN_DATA, PROGRESS_THROWS, PROGRESS_BLOCKS, OUTCOME_THROWS,
        CANCEL_THROWS, READ_THROWS, READ_TOO_MANY, READ_NEGATIVE
    }

    /** A controller of the host's shape, misbehaving in one way. */
    public static final class HostileController {
        final Fault fault;
        final byte[] data = BurnScenario.pcm(3, 20 * BLOCK);
        final List<String> outcomes = new ArrayList<>();
        boolean blocked;

        HostileController(Fault fault) {
            this.fault = fault;
        }

        public int getBurnlistItemCount() {
            if (fault == Fault.COUNT_THROWS) throw new IllegalStateException("count broke");
            if (fault == Fault.COUNT_NEGATIVE) return -3;
            return fault == Fault.COUNT_TOO_LARGE ? 5 : 2;
        }

        public dS openDataSource(int index) {
            if (index > 1) throw new IndexOutOfBoundsException("no item " + index);
            if (fault == Fault.OPEN_THROWS) throw new IllegalStateException("open broke");
            if (fault == Fault.OPEN_NULL && index == 1) return null;
            return new BytesDS(data) {
                @Override
                public int a(byte[] buffer) {
                    if (fault == Fault.READ_THROWS) throw new IllegalStateException("read broke");
                    if (fault == Fault.READ_NEGATIVE) return -5;
                    int count = super.a(buffer);
                    return fault == Fault.READ_TOO_MANY && count > 0 ? buffer.length * 2 : count;
                }
            };
        }

        public ky getBurnlistItem(int index) {
            if (index > 1) throw new IndexOutOfBoundsException("no item " + index);
            if (fault == Fault.ITEM_NULL && index == 1) return null;
            long length = switch (fault) {
                case LENGTH_NEGATIVE -> -10L * BLOCK;
                case LENGTH_LONGER_THAN_DATA -> 2L * data.length;
                default -> data.length;
            };
            return new ky("t" + index, length, () -> new BytesDS(data));
        }

        public void handleProgress(int status, int track, int percentTrack, int percentTotal) {
            if (fault == Fault.PROGRESS_THROWS) throw new IllegalStateException("progress broke");
            if (fault == Fault.PROGRESS_BLOCKS && !blocked) {
                blocked = true;
                try {
                    Thread.sleep(3000);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }

        public synchronized void handleError(int status, int code, String text) {
            outcomes.add(status + (text == null ? "" : " " + text));
            if (fault == Fault.OUTCOME_THROWS) throw new IllegalStateException("outcome broke");
        }

        public boolean wasCancelled() {
            if (fault == Fault.CANCEL_THROWS) throw new IllegalStateException("cancel broke");
            return false;
        }
    }

    @BeforeAll
    static void imageFolder() throws Exception {
        Files.createDirectories(Path.of(System.getenv("MELOTRAX_IMAGE_RECORDER")).getParent());
    }

    static long attachedThreads() {
        return Thread.getAllStackTraces().keySet().stream().filter(t -> t.getName().startsWith("Thread-")).count();
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "NONE                    | result 0, outcomes [0]",
        // A throwing count fails the layout; a negative one is no tracks, which the recorder
        // refuses.
        "COUNT_THROWS            | result -1, outcomes [4]",
        "COUNT_NEGATIVE          | result 0, outcomes [5]",
        "COUNT_TOO_LARGE         | result -1, outcomes [4]",
        "OPEN_THROWS             | result -1, outcomes [4]",
        "OPEN_NULL               | result -1, outcomes [4]",
        // No item or a negative length is a track of no blocks, which the recorder refuses.
        "ITEM_NULL               | result 0, outcomes [5]",
        "LENGTH_NEGATIVE         | result 0, outcomes [5]",
        "LENGTH_LONGER_THAN_DATA | result 0, outcomes [0]",
        "PROGRESS_THROWS         | result 0, outcomes [0]",
        "PROGRESS_BLOCKS         | result 0, outcomes [0]",
        "OUTCOME_THROWS          | result 0, outcomes [0]",
        "CANCEL_THROWS           | result 0, outcomes [0]",
        "READ_THROWS             | result 0, outcomes [5]",
        // A count past the buffer is cut to it; a negative one is no bytes: silence follows.
        "READ_TOO_MANY           | result 0, outcomes [0]",
        "READ_NEGATIVE           | result 0, outcomes [0]",
    })
    void aHostileControllerGivesAClearOutcome(Fault fault, String expected) throws Exception {
        HostileController controller = new HostileController(fault);
        int refs = GlobalRefs.count();
        long threads = attachedThreads();
        String outcome = assertTimeoutPreemptively(Duration.ofSeconds(60), () -> {
            try (BurnDevice device = Discwright.device(0)) {
                int result = MacBurnJob.xy1(controller, device.handle(), 0, true, false);
                synchronized (controller) {
                    return "result " + result + ", outcomes " + controller.outcomes.stream()
                        .map(o -> o.split(" ")[0]).toList();
                }
            }
        });
        assertEquals(expected, outcome, controller.outcomes.toString());
        assertTrue(GlobalRefs.settleTo(refs), "global references left behind");
        assertEquals(threads, attachedThreads(), "a recorder thread stayed attached");
    }
}
