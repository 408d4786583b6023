package nativetest;

import com.vmq.melotrax.pc.io.discwright.BurnController;
import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.CDImportListener;
import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.io.discwright.MacBurnJob;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands;
import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.BiConsumer;
import java.util.function.IntUnaryOperator;

/**
 * For a child JVM: a host listener that throws from every callback of one library (the
 * browser's: BrowserBoundaryScenarios), each exception with a number of its own ("<kind>
 * broke #n"), and the calls after it. Prints what those calls answered, then "threw N".
 */
public final class ThrowingListenerScenario {
    static final AtomicInteger thrown = new AtomicInteger();

    private ThrowingListenerScenario() {}

    static IllegalStateException broke(String kind) {
        return new IllegalStateException(kind + " broke #" + thrown.incrementAndGet());
    }

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "end-of-media" -> endOfMedia(args[1]);
            case "end-of-audio" -> endOfAudio(args[1]);
            case "end-of-movie" -> endOfMovie(args[1]);
            case "cd-found" -> cdFound();
            case "burn-progress" -> burnProgress();
            case "import-progress" -> importProgress(args[1], args[2], args[3]);
            case "browser" -> BrowserBoundaryScenarios.throwingHost();
            default -> throw new IllegalArgumentException(args[0]);
        }
        System.out.println("threw " + thrown.get());
        System.exit(0);
    }

    /** Two plays to the end, the second after a pause and a seek back; then volume and duration. */
    static void endOfMedia(String file) throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        Semaphore ends = new Semaphore(0);
        List<String> statuses = new ArrayList<>();
        proxy.setEndOfMediaListener((player, status, text) -> {
            synchronized (statuses) {
                statuses.add(status + ":" + text);
            }
            ends.release();
            throw broke("end of media");
        });
        long handle = proxy.createPlayer(new FileDS(file));
        try {
            proxy.play(handle);
            boolean first = ends.tryAcquire(20, TimeUnit.SECONDS);
            proxy.pause(handle);
            proxy.setPlayTime(handle, 0);
            proxy.play(handle);
            boolean second = ends.tryAcquire(20, TimeUnit.SECONDS);
            proxy.doSetVolume(handle, 50);
            System.out.println("ends " + (first && second ? "2" : "missing") + " " + statuses);
            System.out.println("volume " + proxy.doGetVolume(handle) + " duration " + proxy.getDuration(handle));
        } finally {
            proxy.dealloc(handle);
        }
    }

    /** Callbacks that tell an end: each one recorded (message:text:thread), then thrown from. */
    static final class Ends {
        private final String kind;
        private final Semaphore arrived = new Semaphore(0);
        private final List<String> seen = new ArrayList<>();

        Ends(String kind) {
            this.kind = kind;
        }

        void arrive(int message, String text) {
            synchronized (seen) {
                seen.add(message + ":" + text + ":" + Thread.currentThread().getName());
            }
            arrived.release();
            throw broke(kind);
        }

        boolean await() throws InterruptedException {
            return arrived.tryAcquire(60, TimeUnit.SECONDS);
        }

        String told(boolean both) {
            synchronized (seen) {
                return "ends " + (both ? "2" : "missing") + " " + seen;
            }
        }
    }

    /** Two plays of the file to the end, the second after a seek back; then volume 50, read back. */
    static void twoEndsThenVolume(Ends ends, BiConsumer<Integer, Object> send, IntUnaryOperator query,
                                  String file) throws InterruptedException {
        send.accept(QTKitCommands.MSG_LOAD_FILE, file);
        send.accept(QTKitCommands.MSG_PLAY, null);
        boolean first = ends.await();
        send.accept(QTKitCommands.MSG_SET_POSITION, "0");
        send.accept(QTKitCommands.MSG_PLAY, null);
        boolean second = ends.await();
        send.accept(QTKitCommands.MSG_SET_VOLUME, "50");
        MainThreadProbe.drain();  // a bridge message has been read on the main thread, where the listener threw
        System.out.println(ends.told(first && second));
        System.out.println("volume " + query.applyAsInt(QTKitCommands.MSG_GET_VOLUME));
    }

    /** The window-less audio player. */
    static void endOfAudio(String file) throws Exception {
        QTKitAudioPlayer player = new QTKitAudioPlayer();
        Ends ends = new Ends("end of audio");
        player.setCallbackListener((p, message, text) -> ends.arrive(message, text));
        try {
            twoEndsThenVolume(ends, player::send, message -> player.send(message, null), file);
        } finally {
            player.release();
        }
    }

    /** The video view in a Frame: its commands are bridge messages, read on the main thread. */
    static void endOfMovie(String file) throws Exception {
        Cinelet view = new Cinelet();
        Ends ends = new Ends("end of movie");
        view.addListener(ends::arrive);
        try (VideoWindow window = new VideoWindow(view, 40, 40, 160, 120)) {
            twoEndsThenVolume(ends, window::send, window::query, file);
        }
    }

    /** A poll whose listener throws at the first CD, then a poll that reports every CD. */
    static void cdFound() {
        List<String> found = new ArrayList<>();
        boolean[] throwing = {true};
        try (MacAudioCDController controller = new MacAudioCDController((reference, name) -> {
                 if (throwing[0]) throw broke("cd found");
                 found.add(name);
             })) {
            try {
                controller.findAudioCDs();
                System.out.println("no exception");
            } catch (IllegalStateException e) {
                System.out.println("poll threw " + e.getMessage());
            }
            throwing[0] = false;
            System.out.println("poll " + controller.findAudioCDs() + " " + found);
        }
    }

    /** A burn whose every progress notice throws; its outcome and result. */
    static void burnProgress() {
        byte[] data = BurnScenario.pcm(5, 40 * BurnScenario.BLOCK);
        List<String> outcomes = new ArrayList<>();
        BurnController controller = new BurnController(
            List.of(BurnScenario.item("one", data.length, data), BurnScenario.item("two", data.length, data)),
            new BurnController.Listener() {
                @Override
                public void progress(int status, int track, int percentTrack, int percentTotal) {
                    throw broke("burn progress");
                }

                @Override
                public void outcome(int status, int errorCode, String errorText) {
                    synchronized (outcomes) {
                        outcomes.add(status + " " + errorCode + " " + errorText);
                    }
                }
            });
        try (BurnDevice device = Discwright.device(0)) {
            int result = MacBurnJob.burn(controller, device, 0, true, false);
            System.out.println("result " + result + " outcomes " + outcomes);
            System.out.println("device " + device.name());
        }
    }

    /** An import whose every progress notice throws; its outcome and result. */
    static void importProgress(String first, String second, String dest) {
        List<String> errors = new ArrayList<>();
        CDImportListener listener = new CDImportListener() {
            @Override
            public void handleProgress(int status, int track, int trackPercent, int totalPercent) {
                throw broke("import progress");
            }

            @Override
            public void handleError(int zero, int status) {
                errors.add(zero + " " + status);
            }

            @Override
            public boolean wasCancelled() {
                return false;
            }
        };
        int result = MacCDImportJob.xy1(listener, new String[] {first, second}, new CDImportTrackInfo[0],
                                        MacCDImportJob.FORMAT_AIFF, dest);
        System.out.println("result " + result + " outcome " + errors);
    }
}
