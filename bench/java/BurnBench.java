import com.vmq.melotrax.pc.io.discwright.BurnController;
import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.io.discwright.MacBurnJob;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.ky;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Producer throughput: PCM pulled through JNI by the track producers into the image
 * recorder with no speed set, in multiples of CD speed (1x = 176,400 bytes/s), against a
 * plain file write of the same bytes in the same request size. Neither figure includes the
 * final flush to disk (the recorder syncs while it finishes, after the last notice).
 */
public final class BurnBench {
    static final double CD_1X = 176_400;
    static final int TRACKS = 10;
    static final int TRACK_BYTES = 60 * 176_400;  // one minute each
    static final int REQUEST = 10 * 2352;

    public static void main(String[] args) throws IOException {
        Path dir = Path.of(args[0]);
        byte[] pcm = new byte[TRACK_BYTES];
        new java.util.Random(1).nextBytes(pcm);
        // A warm-up burn, then the measured one.
        burn(pcm, 2);
        double producer = burn(pcm, TRACKS);
        double peer = plainWrite(pcm, dir.resolve("peer.raw"));
        System.out.printf("producers through JNI into the image recorder: %.1fx CD speed (goal: above 52x)%n",
            producer);
        System.out.printf("peer, plain file write of the same bytes:      %.1fx CD speed%n", peer);
        System.out.printf("ratio producer/peer: %.2f%n", producer / peer);
    }

    /** Bytes delivered between the first and the last progress notice, per second, in x. */
    static double burn(byte[] pcm, int tracks) {
        List<ky> items = new ArrayList<>();
        for (int i = 0; i < tracks; i++) items.add(new ky("t" + i, pcm.length, () -> new BytesDS(pcm)));
        long[] firstAndLast = {0, 0};
        int[] outcome = {-1};
        BurnController controller = new BurnController(items, new BurnController.Listener() {
            @Override
            public void progress(int status, int track, int percentTrack, int percentTotal) {
                if (status != 1) return;
                long now = System.nanoTime();
                if (firstAndLast[0] == 0) firstAndLast[0] = now;
                firstAndLast[1] = now;
            }

            @Override
            public void outcome(int status, int errorCode, String errorText) {
                outcome[0] = status;
                if (status != 0) System.err.println("burn failed: " + status + " " + errorText);
            }
        });
        try (BurnDevice device = Discwright.device(0)) {
            if (device == null) throw new IllegalStateException("no image recorder attached");
            MacBurnJob.burn(controller, device, 0, true, false);
        }
        if (outcome[0] != 0) throw new IllegalStateException("the burn did not succeed");
        double seconds = (firstAndLast[1] - firstAndLast[0]) / 1e9;
        double bytes = (double) tracks * (pcm.length / 2352 * 2352) - REQUEST;  // the first request precedes the first notice
        return bytes / seconds / CD_1X;
    }

    static double plainWrite(byte[] pcm, Path file) throws IOException {
        long start = System.nanoTime();
        long bytes = 0;
        try (FileOutputStream out = new FileOutputStream(file.toFile())) {
            for (int t = 0; t < TRACKS; t++) {
                for (int at = 0; at + REQUEST <= pcm.length; at += REQUEST) {
                    out.write(pcm, at, REQUEST);
                    bytes += REQUEST;
                }
            }
        }
        double seconds = (System.nanoTime() - start) / 1e9;
        Files.delete(file);
        return bytes / seconds / CD_1X;
    }
}
