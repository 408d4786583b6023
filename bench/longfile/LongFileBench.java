import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.util.Arrays;

/**
 * For bench/longfile.bench.sh: one file through a host stream that counts what it
 * delivers. Prints "open_ms bytes_read seek_ms..." for the seek targets (seconds) given
 * (open_ms: the median of three createPlayer calls after a first; bytes_read: of one);
 * the file sounds only from each target on (a tone at the sink marks the new position).
 */
public final class LongFileBench {
    static final int OPENS = 3;

    static final class CountingStream extends FileDS {
        long bytes;

        CountingStream(String path) throws Exception {
            super(path);
        }

        @Override
        public int a(byte[] buffer) {
            int n = super.a(buffer);
            if (n > 0) bytes += n;
            return n;
        }
    }


    public static void main(String[] args) throws Exception {
        String path = args[0];
        int[] targets = Arrays.stream(args).skip(1).mapToInt(Integer::parseInt).toArray();
        MacPlayerProxy proxy = new MacPlayerProxy();
        StringBuilder line = new StringBuilder();
        try (FirstSound ear = new FirstSound()) {
            // The median of three opens after a first, which also pays for loading the
            // libraries and warming the caches; the player of the last plays.
            double[] opens = new double[OPENS];
            CountingStream stream = null;
            long handle = 0;
            for (int i = -1; i < OPENS; i++) {
                if (handle != 0) proxy.dealloc(handle);
                stream = new CountingStream(path);
                long t0 = System.nanoTime();
                handle = proxy.createPlayer(stream);
                if (i >= 0) opens[i] = (System.nanoTime() - t0) / 1e6;
                if (handle == 0) throw new AssertionError("createPlayer gave 0 for " + path);
            }
            Arrays.sort(opens);
            line.append(String.format("%.1f %d", opens[OPENS / 2], stream.bytes));
            proxy.play(handle);
            for (int target : targets) {
                Thread.sleep(400);  // playing the quiet part
                long t = ear.arm();
                proxy.setPlayTime(handle, target * 1000);
                line.append(String.format(" %.1f", ear.waitMs(t)));
                Thread.sleep(300);
                proxy.setPlayTime(handle, 0);
            }
            proxy.dealloc(handle);
        }
        System.out.println(line);
        System.exit(0);
    }
}
