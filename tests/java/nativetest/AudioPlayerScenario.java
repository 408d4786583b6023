package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import java.awt.EventQueue;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;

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
            Thread.sleep(500);  // the asynchronous loads have run
            result("failure." + i, session.state() + " " + session.send(MSG_GET_DURATION) + " "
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
        MainThreadProbe.block(500);
        long[] edt = new long[2];
        EventQueue.invokeAndWait(() -> {
            long t = System.nanoTime();
            session.loadFile(media);
            edt[0] = (System.nanoTime() - t) / 1_000_000;
            edt[1] = session.state();
        });
        result("edt.ms", edt[0]);
        result("edt.state", edt[1]);
        Thread.sleep(800);
        result("edt.laterState", session.state());
    }

    /** Loads queued behind a busy main thread, then the player released: none may run. */
    static void release(Path media) throws Exception {
        AudioPlayerSession doomed = new AudioPlayerSession();
        MainThreadProbe.block(500);
        doomed.send(MSG_SET_VOLUME, "100");
        doomed.send(MSG_PLAY);
        EventQueue.invokeAndWait(() -> doomed.loadFile(media));  // queued, not waited for
        doomed.loadData(loadData(DATA_TYPE_MP3), media);
        doomed.close();
        MainThreadProbe.block(0);
        Thread.sleep(1000);  // what was queued has run by now
        result("released", 1);
    }

    /** Play requests with no movie: kept by a load that follows, cancelled by pause or a new load. */
    static void requests(AudioPlayerSession session, Path media) throws Exception {
        String url = media.toUri().toString();
        session.send(MSG_PLAY);
        session.loadUrl(url);
        session.awaitLoaded(5);
        Thread.sleep(300);
        result("playThenLoad", session.state() + " " + session.send(MSG_GET_VOLUME));
        session.send(MSG_CLOSE);
        MainThreadProbe.block(300);
        session.loadUrl(url);
        session.send(MSG_PLAY);
        session.awaitLoaded(5);
        Thread.sleep(300);
        result("loadThenPlay", session.state() + " " + session.send(MSG_GET_VOLUME));
        session.send(MSG_CLOSE);
        MainThreadProbe.block(300);
        session.loadUrl(url);
        session.send(MSG_PLAY);
        session.send(MSG_PAUSE);
        session.awaitLoaded(5);
        Thread.sleep(300);
        result("loadPlayPause", session.state());
        session.send(MSG_CLOSE);
        session.send(MSG_SET_VOLUME, "80");
        result("volumeWithoutMovie", session.send(MSG_GET_VOLUME));
        MainThreadProbe.block(300);
        EventQueue.invokeAndWait(() -> session.loadFile(media));
        session.send(MSG_PLAY);
        session.awaitLoaded(5);
        Thread.sleep(300);
        result("volumeLoadPlay", session.state() + " " + session.send(MSG_GET_VOLUME));
    }
}
