package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.IntSupplier;

/**
 * For a child JVM on a sound server of the test's own: the audio player or the video view
 * plays a 6 s tone, the server is killed under it, then started again and the same movie
 * played once more, then a new one loaded and played. Results as name=value lines.
 * args: audio|view, the tone.
 */
public final class MovieServerLossScenario {
    private MovieServerLossScenario() {}

    interface Player extends AutoCloseable {
        void send(int message, Object content);
        int query(int message);
        @Override
        void close();
    }

    public static void main(String[] args) throws Exception {
        String tone = args[1];
        List<String> ends = new CopyOnWriteArrayList<>();
        try (Player p = args[0].equals("audio") ? audio(ends) : view(ends)) {
            p.send(MSG_SET_VOLUME, "100");
            p.send(MSG_LOAD_FILE, tone);
            p.send(MSG_PLAY, null);
            result("playing", await(() -> p.query(MSG_GET_STATE), 1));
            Thread.sleep(1500);
            PlayerServerLossTest.killServer();
            result("ended", Screen.eventually(() -> !ends.isEmpty(), 10000));
            Thread.sleep(500);  // a second end would come now
            result("ends", ends.size());
            result("state", p.query(MSG_GET_STATE));
            result("position", p.query(MSG_GET_POSITION));
            result("duration", p.query(MSG_GET_DURATION));
            PlayerServerLossTest.server("start");
            try (Sound.Recorder recorder = new Sound.Recorder().ready()) {
                p.send(MSG_PLAY, null);
                result("replayed", await(() -> p.query(MSG_GET_STATE), 1));
                result("replayedFrom", p.query(MSG_GET_POSITION));
                Thread.sleep(700);
                result("heard", recorder.stop().firstSound(0, 0, 0.01) >= 0);
            }
            p.send(MSG_LOAD_FILE, tone);
            p.send(MSG_PLAY, null);
            result("reloaded", await(() -> p.query(MSG_GET_STATE), 1));
        }
        System.out.flush();
        System.exit(0);
    }

    static boolean await(IntSupplier value, int expected) {
        return Screen.eventually(() -> value.getAsInt() == expected, 10000);
    }

    static void result(String name, Object value) {
        System.out.println(name + "=" + value);
    }

    static Player audio(List<String> ends) {
        AudioPlayerSession session = new AudioPlayerSession();
        session.player.setCallbackListener((player, message, text) -> ends.add(message + ":" + text));
        return new Player() {
            public void send(int message, Object content) {
                session.send(message, content);
            }
            public int query(int message) {
                return session.send(message);
            }
            public void close() {
                session.close();
            }
        };
    }

    static Player view(List<String> ends) {
        Cinelet cinelet = new Cinelet();
        cinelet.addListener((message, text) -> ends.add(message + ":" + text));
        VideoWindow w = new VideoWindow(cinelet, 60, 40, 320, 240);
        return new Player() {
            public void send(int message, Object content) {
                w.send(message, content);
            }
            public int query(int message) {
                return w.query(message);
            }
            public void close() {
                w.close();
            }
        };
    }
}
