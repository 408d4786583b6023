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

/**
 * For a child JVM: a host listener that throws from every callback of one library, each
 * exception with a number of its own ("<kind> broke #n"), and the calls after it. Prints
 * what those calls answered, then "threw N".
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

    /** The window-less audio player: two plays to the end, the second after a seek back; then volume. */
    static void endOfAudio(String file) throws Exception {
        QTKitAudioPlayer player = new QTKitAudioPlayer();
        Semaphore ends = new Semaphore(0);
        List<String> messages = new ArrayList<>();
        player.setCallbackListener((p, message, text) -> {
            synchronized (messages) {
                messages.add(message + ":" + text + ":" + Thread.currentThread().getName());
            }
            ends.release();
            throw broke("end of audio");
        });
        try {
            player.send(QTKitCommands.MSG_LOAD_FILE, file);
            player.send(QTKitCommands.MSG_PLAY, null);
            boolean first = ends.tryAcquire(60, TimeUnit.SECONDS);
            player.send(QTKitCommands.MSG_SET_POSITION, "0");
            player.send(QTKitCommands.MSG_PLAY, null);
            boolean second = ends.tryAcquire(60, TimeUnit.SECONDS);
            player.send(QTKitCommands.MSG_SET_VOLUME, "50");
            System.out.println("ends " + (first && second ? "2" : "missing") + " " + messages);
            System.out.println("volume " + player.send(QTKitCommands.MSG_GET_VOLUME, null));
        } finally {
            player.release();
        }
    }

    /**
     * The video view in a Frame: two plays to the end, the second after a seek back; then the
     * volume as a bridge message (read on the main thread, where the listener threw) and queried.
     */
    static void endOfMovie(String file) throws Exception {
        Cinelet view = new Cinelet();
        Semaphore ends = new Semaphore(0);
        List<String> messages = new ArrayList<>();
        view.addListener((message, text) -> {
            synchronized (messages) {
                messages.add(message + ":" + text + ":" + Thread.currentThread().getName());
            }
            ends.release();
            throw broke("end of movie");
        });
        try (VideoWindow window = new VideoWindow(view, 40, 40, 160, 120)) {
            window.send(QTKitCommands.MSG_LOAD_FILE, file);
            window.send(QTKitCommands.MSG_PLAY, null);
            boolean first = ends.tryAcquire(60, TimeUnit.SECONDS);
            window.send(QTKitCommands.MSG_SET_POSITION, "0");
            window.send(QTKitCommands.MSG_PLAY, null);
            boolean second = ends.tryAcquire(60, TimeUnit.SECONDS);
            window.send(QTKitCommands.MSG_SET_VOLUME, "50");
            MainThreadProbe.drain();  // the bridge's messages have been read
            System.out.println("ends " + (first && second ? "2" : "missing") + " " + messages);
            System.out.println("volume " + window.query(QTKitCommands.MSG_GET_VOLUME));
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
