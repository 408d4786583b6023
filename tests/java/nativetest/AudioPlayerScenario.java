package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import java.awt.EventQueue;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Audio player scenarios run in a child JVM, whose native log the test reads; results
 * go to standard output as "name=value" lines. args: scenario, then a media file.
 */
public final class AudioPlayerScenario {
    private AudioPlayerScenario() {}

    public static void main(String[] args) throws Exception {
        Path media = Path.of(args[1]);
        try (AudioPlayerSession session = new AudioPlayerSession()) {
            switch (args[0]) {
                case "unknown" -> unknown(session);
                case "failures" -> failures(session, media);
                case "threads" -> threads(session, media);
                case "requests" -> requests(session, media);
                case "release" -> release(media);
                case "release-in-callback" -> releaseInCallback(media);
                case "noserver" -> {
                    session.loadFile(media);
                    result("state", session.state());
                }
                default -> throw new IllegalArgumentException(args[0]);
            }
        }
        System.out.flush();
    }

    static void result(String name, Object value) {
        System.out.println(name + "=" + value);
    }

    static void unknown(AudioPlayerSession session) {
        for (int message : new int[] {12, 13, 14, 15, 16, 300}) {
            result("answer." + message, session.send(message, "true"));
        }
    }

    /** Each failed load leaves no movie: state 0, duration and position -1. */
    static void failures(AudioPlayerSession session, Path media) throws Exception {
        Path text = Files.writeString(media.resolveSibling("notes.txt"), "just some words, no audio\n".repeat(200));
        byte[] textBytes = Files.readAllBytes(text), mediaBytes = Files.readAllBytes(media);
        MediaServer server = new MediaServer(media.getParent());
        Runnable[] loads = {
            () -> session.loadFile(media.resolveSibling("missing.mp3")),
            () -> session.send(MSG_LOAD_FILE, null),
            () -> session.loadUrl("ht tp://127.0.0.1/a b.mp3"),
            () -> session.loadUrl(server.url("gone.mp3")),  // fails once the request is answered
            () -> loadBytes(session, 2, textBytes, true),
            () -> loadBytes(session, loadData(DATA_TYPE_MP3), mediaBytes, false),
        };
        for (int i = 0; i < loads.length; i++) {
            session.loadFile(media);  // a movie for the failed load to replace
            loads[i].run();
            // Some fail later (the server's answer, the main thread's turn): wait for the line.
            ChildLog.await("QTKitAudio (file|URL|data) loading error: ");
            result("failure." + i, session.awaitState(0, 60) + " " + session.send(MSG_GET_DURATION) + " "
                                       + session.send(MSG_GET_POSITION));
        }
        server.close();
    }

    static void loadBytes(AudioPlayerSession session, int message, byte[] bytes, boolean direct) {
        ByteBuffer buffer = direct ? ByteBuffer.allocateDirect(bytes.length) : ByteBuffer.allocate(bytes.length);
        buffer.put(bytes).flip();
        session.send(message, buffer);
    }

    /** A file load waits for the main thread, unless it comes from the event-dispatch thread. */
    static void threads(AudioPlayerSession session, Path media) throws Exception {
        MainThreadProbe.block(500);
        long start = System.nanoTime();
        session.loadFile(media);
        result("caller.ms", (System.nanoTime() - start) / 1_000_000);
        result("caller.state", session.state());
        session.send(MSG_CLOSE);
        // The event-dispatch thread's load returns while the main thread is still held: one
        // that waited for it would wait for good (until the hold gives up, long after the test).
        int[] edtState = new int[1];
        MainThreadProbe.whileHeld(() -> {
            EventQueue.invokeAndWait(() -> {
                session.loadFile(media);
                edtState[0] = session.state();
            });
        });
        result("edt.state", edtState[0]);
        result("edt.laterState", session.awaitState(2, 60));
    }

    /** Loads queued behind a held main thread, then the player released: none may run. */
    static void release(Path media) throws Exception {
        AudioPlayerSession doomed = new AudioPlayerSession();
        MainThreadProbe.whileHeld(() -> {
            doomed.send(MSG_SET_VOLUME, "100");
            doomed.send(MSG_PLAY);
            EventQueue.invokeAndWait(() -> doomed.loadFile(media));  // queued, not waited for
            doomed.loadData(loadData(DATA_TYPE_MP3), media);
            doomed.close();
        });
        MainThreadProbe.drain();  // what was queued has run
        result("released", 1);
    }

    /** A player released inside its end callback; then another one plays to its end. */
    static void releaseInCallback(Path media) throws Exception {
        QTKitAudioPlayer player = new QTKitAudioPlayer();
        CountDownLatch ended = new CountDownLatch(1);
        player.setCallbackListener((p, message, text) -> {
            p.release();
            result("inCallback", p.handle() + " " + p.send(MSG_GET_STATE, null));
            System.err.println("the end callback returns");
            ended.countDown();
        });
        player.send(MSG_LOAD_FILE, media.toString());
        player.send(MSG_PLAY, null);
        result("ended", ended.await(60, TimeUnit.SECONDS));
        MainThreadProbe.drain();
        try (AudioPlayerSession next = new AudioPlayerSession()) {
            next.loadFile(media);
            next.send(MSG_PLAY);
            result("nextEnded", next.awaitCallbacks(1, 60));
        }
    }

    /**
     * Play requests with no movie: kept by a load that follows, cancelled by pause or a new load.
     * The main thread is held while the requests are sent, so each load is still queued then.
     */
    static void requests(AudioPlayerSession session, Path media) throws Exception {
        String url = media.toUri().toString();
        session.send(MSG_PLAY);
        session.loadUrl(url);
        session.awaitLoaded(60);
        MainThreadProbe.drain();  // whatever the loader would start has started
        result("playThenLoad", session.state() + " " + session.send(MSG_GET_VOLUME));
        session.send(MSG_CLOSE);
        MainThreadProbe.whileHeld(() -> {
            session.loadUrl(url);
            session.send(MSG_PLAY);
        });
        session.awaitLoaded(60);
        result("loadThenPlay", session.awaitState(1, 60) + " " + session.send(MSG_GET_VOLUME));
        session.send(MSG_CLOSE);
        MainThreadProbe.whileHeld(() -> {
            session.loadUrl(url);
            session.send(MSG_PLAY);
            session.send(MSG_PAUSE);
        });
        session.awaitLoaded(60);
        MainThreadProbe.drain();
        result("loadPlayPause", session.state());
        session.send(MSG_CLOSE);
        session.send(MSG_SET_VOLUME, "80");
        result("volumeWithoutMovie", session.send(MSG_GET_VOLUME));
        MainThreadProbe.whileHeld(() -> {
            EventQueue.invokeAndWait(() -> session.loadFile(media));
            session.send(MSG_PLAY);
        });
        session.awaitLoaded(60);
        result("volumeLoadPlay", session.awaitState(1, 60) + " " + session.send(MSG_GET_VOLUME));
    }
}
