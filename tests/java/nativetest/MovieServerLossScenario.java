package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import java.util.function.IntSupplier;

/**
 * For a child JVM on a sound server of the test's own: the audio player or the video view
 * plays a 6 s tone, the server is killed under it, then started again and the same movie
 * played once more, then a new one loaded and played. Results as name=value lines.
 * args: audio|view, the tone.
 */
public final class MovieServerLossScenario {
    private MovieServerLossScenario() {}

    public static void main(String[] args) throws Exception {
        String tone = args[1];
        try (MoviePlayer p = MoviePlayer.of(args[0])) {
            p.send(MSG_SET_VOLUME, "100");
            p.send(MSG_LOAD_FILE, tone);
            p.send(MSG_PLAY, null);
            result("playing", await(() -> p.query(MSG_GET_STATE), 1));
            Thread.sleep(1500);
            PlayerServerLossTest.killServer();
            result("ended", Screen.eventually(() -> p.ends() > 0, 10000));
            Thread.sleep(500);  // a second end would come now
            result("ends", p.ends());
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
}
