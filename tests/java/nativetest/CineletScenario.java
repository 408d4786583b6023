package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Video view scenarios for a child JVM, whose standard error holds the native log lines;
 * results go to standard output as name=value lines.
 */
public final class CineletScenario {
    private CineletScenario() {}

    public static void main(String[] args) throws Exception {
        String video = TestVideos.path("colours.mp4");
        try (VideoWindow w = new VideoWindow(320, 240)) {
            w.send(MSG_LOAD_FILE, video);
            await(() -> w.query(MSG_GET_DURATION) == 3);
            w.send(16, "x");
            w.send(-1, "x");
            System.out.println("answer.3=" + w.query(3));
            System.out.println("answer.12=" + w.query(MSG_SET_FULL_SCREEN));
            w.send(MSG_SET_POSITION, "1.5");
            await(() -> w.query(MSG_GET_POSITION) == 1);
            w.send(MSG_LOAD_FILE, "/no/such/movie.mp4");
            await(() -> w.query(MSG_GET_STATE) == 0);
            w.send(MSG_LOAD_URL, "not a url");
            w.send(MSG_LOAD_DATA, ByteBuffer.allocate(16));  // no address
            ByteBuffer bytes = ByteBuffer.allocateDirect((int) Files.size(Path.of(video)));
            bytes.put(Files.readAllBytes(Path.of(video)));
            bytes.position(100);  // the whole buffer up to its limit loads, whatever the position
            w.send(MSG_LOAD_DATA, bytes);
            await(() -> w.query(MSG_GET_DURATION) == 3);
            System.out.println("data.duration=" + w.query(MSG_GET_DURATION));
            System.out.println("data.shows=" + w.shows(160, 120, VideoWindow.RED));
        }
        System.out.println("done=1");
    }

    private static void await(java.util.function.BooleanSupplier done) {
        if (!Screen.eventually(done, Screen.HANG_MILLIS)) throw new AssertionError("timed out");
    }
}
