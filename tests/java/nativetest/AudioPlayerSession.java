package nativetest;

import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.TimeUnit;

/** One QTKitAudioPlayer with the callback messages it received. */
final class AudioPlayerSession implements AutoCloseable {
    record Callback(int message, String text, Thread thread) {}

    final QTKitAudioPlayer player = new QTKitAudioPlayer();
    final List<Callback> callbacks = new CopyOnWriteArrayList<>();

    AudioPlayerSession() {
        player.setCallbackListener((p, message, text) ->
            callbacks.add(new Callback(message, text, Thread.currentThread())));
    }

    int send(int message, Object content) {
        return player.send(message, content);
    }

    int send(int message) {
        return player.send(message, null);
    }

    void loadFile(Path file) {
        send(QTKitCommands.MSG_LOAD_FILE, file.toString());
    }

    void loadUrl(String url) {
        send(QTKitCommands.MSG_LOAD_URL, url);
    }

    void loadData(int message, Path file) throws Exception {
        byte[] bytes = Files.readAllBytes(file);
        ByteBuffer buffer = ByteBuffer.allocateDirect(bytes.length);
        buffer.put(bytes).flip();
        send(message, buffer);
    }

    int state() {
        return send(QTKitCommands.MSG_GET_STATE);
    }

    /** Waits until the asynchronous load made a movie (GET_STATE no longer answers 0). */
    void awaitLoaded(double seconds) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        while (state() == 0) {
            if (System.nanoTime() > deadline) throw new AssertionError("no movie after " + seconds + " s");
            Thread.sleep(10);
        }
    }

    /** Waits until GET_STATE answers `expected`; the last answer (another one after the time is up). */
    int awaitState(int expected, double seconds) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        int state;
        while ((state = state()) != expected && System.nanoTime() < deadline) Thread.sleep(10);
        return state;
    }

    /** Waits until `count` callbacks have come, or the time is up. */
    boolean awaitCallbacks(int count, double seconds) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        while (callbacks.size() < count && System.nanoTime() < deadline) {
            TimeUnit.MILLISECONDS.sleep(10);
        }
        return callbacks.size() >= count;
    }

    @Override
    public void close() {
        player.release();
    }
}
