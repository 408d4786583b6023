package nativetest;

import com.vmq.melotrax.pc.io.discwright.BurnController;
import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.io.discwright.MacBurnJob;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.dS;
import com.vmq.melotrax.pc.x.ky;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Burn scenarios run in a child JVM (the image recorder is attached through its
 * environment, and native log lines go to its fd 2). Prints one line per notice:
 * "progress S T P Q", "outcome S E TEXT", then "result R", "globalrefs BEFORE DURING AFTER".
 */
public final class BurnScenario {
    static final int BLOCK = 2352;

    /** Bytes that differ from block to block and track to track. */
    static byte[] pcm(int seed, int length) {
        byte[] bytes = new byte[length];
        int x = seed * 7919 + 1;
        for (int i = 0; i < length; i++) {
            x = x * 1103515245 + 12345;
            bytes[i] = (byte) (x >>> 16);
        }
        return bytes;
    }

    static ky item(String title, long length, byte[] data) {
        return new ky(title, length, () -> new BytesDS(data));
    }

    /** Prints every notice; remembers the global-reference count at the outcome. */
    static class Printer implements BurnController.Listener {
        volatile int refsAtOutcome = -1;
        volatile boolean cancelAnswered;
        volatile int noticesAfterCancel;

        @Override
        public void progress(int status, int track, int percentTrack, int percentTotal) {
            if (cancelAnswered) noticesAfterCancel++;
            System.out.println("progress " + status + " " + track + " " + percentTrack + " " + percentTotal);
        }

        @Override
        public void outcome(int status, int errorCode, String errorText) {
            refsAtOutcome = GlobalRefs.count();
            System.out.println("outcome " + status + " " + errorCode + " " + errorText);
        }
    }

    /**
     * Answers the cancel question with true once the recorder is inside a read, and lets
     * that read go on only after it has answered.
     */
    static final class CancellingController extends BurnController {
        final CountDownLatch reading = new CountDownLatch(1);
        final CountDownLatch asked = new CountDownLatch(1);
        final Printer printer;

        CancellingController(List<ky> items, Printer printer) {
            super(items, printer);
            this.printer = printer;
        }

        @Override
        public boolean wasCancelled() {
            try {
                reading.await(60, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            printer.cancelAnswered = true;
            asked.countDown();
            return true;
        }
    }

    /** A source whose first read waits for the cancel question, then delivers or throws. */
    static dS waitingSource(CancellingController controller, byte[] data, boolean thenThrow) {
        BytesDS bytes = new BytesDS(data);
        return new BytesDS(new byte[0]) {
            @Override
            public int a(byte[] buffer) {
                try {
                    controller.reading.countDown();
                    controller.asked.await(60, TimeUnit.SECONDS);
                    Thread.sleep(300);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
                if (thenThrow) throw new IllegalStateException("source broke");
                return bytes.a(buffer);
            }
        };
    }

    public static void main(String[] args) throws Exception {
        String scenario = args[0];
        Path dir = args.length > 1 ? Path.of(args[1]) : null;
        Printer printer = new Printer();
        List<ky> items = new ArrayList<>();
        Object controller;
        double speed = 0;
        boolean testWrite = false;
        switch (scenario) {
            case "threeTracks", "testWrite" -> {
                // 10 blocks and 1,000 bytes; 30 blocks of which the source has 50,000 bytes; 25 blocks.
                byte[] first = pcm(1, 10 * BLOCK + 1000);
                byte[] second = pcm(2, 50_000);
                byte[] third = pcm(3, 25 * BLOCK);
                items.add(item("one", first.length, first));
                items.add(item("two", 30 * BLOCK, second));
                items.add(item("three", third.length, third));
                byte[] expected = new byte[65 * BLOCK];
                System.arraycopy(first, 0, expected, 0, 10 * BLOCK);
                System.arraycopy(second, 0, expected, 10 * BLOCK, second.length);
                System.arraycopy(third, 0, expected, 40 * BLOCK, third.length);
                Files.write(dir.resolve("expected.bin"), expected);
                controller = new BurnController(items, printer);
                testWrite = scenario.equals("testWrite");
            }
            case "progress" -> {
                items.add(item("one", 235_200, pcm(4, 235_200)));
                items.add(item("two", 470_400, pcm(5, 470_400)));
                controller = new BurnController(items, printer);
                speed = 5000;  // the 90-second lead-out then takes about 3 s
            }
            case "cancelThenDone", "cancelThenFailed" -> {
                List<ky> waiting = new ArrayList<>();
                CancellingController[] self = new CancellingController[1];
                byte[] data = pcm(6, 40 * BLOCK);
                boolean fail = scenario.equals("cancelThenFailed");
                waiting.add(new ky("one", data.length, () -> waitingSource(self[0], data, fail)));
                self[0] = new CancellingController(waiting, printer);
                controller = self[0];
            }
            case "emptyList", "noDevice" -> {
                items.add(item("one", BLOCK, pcm(7, BLOCK)));
                if (scenario.equals("emptyList")) items.clear();
                controller = new BurnController(items, printer);
            }
            case "nullSource" -> {
                int[] opened = new int[1];
                for (int i = 0; i < 3; i++) {
                    boolean missing = i == 1;
                    int index = i;
                    items.add(new ky("t" + i, 10 * BLOCK, () -> {
                        opened[0]++;
                        System.out.println("opened " + index);
                        return missing ? null : new BytesDS(pcm(index, 10 * BLOCK));
                    }));
                }
                controller = new BurnController(items, printer);
            }
            case "throwingCount" -> {
                items.add(item("one", BLOCK, pcm(8, BLOCK)));
                controller = new BurnController(items, printer) {
                    @Override
                    public int getBurnlistItemCount() {
                        throw new IllegalStateException("count broke");
                    }
                };
            }
            case "throwingLength" -> {
                items.add(item("one", BLOCK, pcm(8, BLOCK)));
                items.add(new ky("two", BLOCK, () -> new BytesDS(pcm(9, BLOCK))) {
                    @Override
                    public long ab() {
                        throw new IllegalStateException("length broke");
                    }
                });
                controller = new BurnController(items, printer);
            }
            case "noOpenDataSource" -> controller = new WithoutOpenDataSource(printer);
            case "noGetBurnlistItem" -> controller = new WithoutGetBurnlistItem(printer);
            default -> throw new IllegalArgumentException(scenario);
        }
        int before = GlobalRefs.count();
        int result;
        if (scenario.equals("noDevice")) {
            result = MacBurnJob.xy1(controller, 0, speed, true, testWrite);
        } else {
            try (BurnDevice device = Discwright.device(0)) {
                result = MacBurnJob.xy1(controller, device.handle(), speed, true, testWrite);
            }
        }
        int after = GlobalRefs.count();
        System.out.println("result " + result);
        System.out.println("globalrefs " + before + " " + printer.refsAtOutcome + " " + after);
        // Native threads attached without a name are called Thread-N; the recorder's must be gone.
        long attached = Thread.getAllStackTraces().keySet().stream()
            .filter(t -> t.getName().startsWith("Thread-")).count();
        System.out.println("attachedThreads " + attached);
        if (controller instanceof CancellingController) {
            System.out.println("noticesAfterCancel " + printer.noticesAfterCancel);
        }
        System.out.println("alive");
    }

    /** A controller whose class has no openDataSource. */
    public static final class WithoutOpenDataSource {
        final Printer printer;

        WithoutOpenDataSource(Printer printer) {
            this.printer = printer;
        }

        public int getBurnlistItemCount() {
            return 1;
        }

        public ky getBurnlistItem(int index) {
            return new ky("x", BLOCK, () -> new BytesDS(new byte[BLOCK]));
        }

        public void handleProgress(int status, int track, int percentTrack, int percentTotal) {
            printer.progress(status, track, percentTrack, percentTotal);
        }

        public void handleError(int status, int code, String text) {
            printer.outcome(status, code, text);
        }

        public boolean wasCancelled() {
            return false;
        }
    }

    /** A controller whose class has no getBurnlistItem. */
    public static final class WithoutGetBurnlistItem {
        final Printer printer;

        WithoutGetBurnlistItem(Printer printer) {
            this.printer = printer;
        }

        public int getBurnlistItemCount() {
            return 1;
        }

        public dS openDataSource(int index) {
            return new BytesDS(new byte[BLOCK]);
        }

        public void handleProgress(int status, int track, int percentTrack, int percentTotal) {
            printer.progress(status, track, percentTrack, percentTotal);
        }

        public void handleError(int status, int code, String text) {
            printer.outcome(status, code, text);
        }

        public boolean wasCancelled() {
            return false;
        }
    }

    private BurnScenario() {}

}
