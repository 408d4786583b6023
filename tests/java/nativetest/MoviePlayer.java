package nativetest;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** The audio player or the video view (in its own Frame) behind one face, for tests that run both. */
interface MoviePlayer extends AutoCloseable {
    void send(int message, Object content);

    int query(int message);

    /** End messages received so far. */
    int ends();

    /** The view's window; null for the audio player. */
    default VideoWindow window() {
        return null;
    }

    @Override
    void close();

    static MoviePlayer of(String kind) {
        return kind.equals("audio player") || kind.equals("audio") ? audio() : view();
    }

    static MoviePlayer audio() {
        AudioPlayerSession session = new AudioPlayerSession();
        return new MoviePlayer() {
            public void send(int message, Object content) {
                session.send(message, content);
            }
            public int query(int message) {
                return session.send(message);
            }
            public int ends() {
                return session.callbacks.size();
            }
            public void close() {
                session.close();
            }
        };
    }

    static MoviePlayer view() {
        List<String> ends = new CopyOnWriteArrayList<>();
        Cinelet cinelet = new Cinelet();
        cinelet.addListener((message, text) -> ends.add(message + ":" + text));
        VideoWindow w = new VideoWindow(cinelet, 60, 40, 400, 300);
        return new MoviePlayer() {
            public void send(int message, Object content) {
                w.send(message, content);
            }
            public int query(int message) {
                return w.query(message);
            }
            public int ends() {
                return ends.size();
            }
            public VideoWindow window() {
                return w;
            }
            public void close() {
                w.close();
            }
        };
    }
}
