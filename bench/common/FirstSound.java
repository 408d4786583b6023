import java.io.InputStream;

/**
 * The first sound at the private server's null sink: a 5 ms recorder on its monitor
 * notes when a sample louder than the threshold first arrives after arm(). Shared by the
 * benchmarks that time a start or a seek (compiled beside each of them).
 */
final class FirstSound implements AutoCloseable {
    private static final int THRESHOLD = 300;  // of 32767: well above the null sink's silence

    private final Process parec;
    private volatile long armedAt = Long.MAX_VALUE;
    private volatile long heardAt;

    FirstSound() throws Exception {
        parec = new ProcessBuilder("parec", "--latency-msec=5", "-d", "out.monitor", "--raw",
                                   "--format=s16le", "--rate=44100", "--channels=2")
                    .redirectError(ProcessBuilder.Redirect.DISCARD).start();
        Thread reader = new Thread(this::listen);
        reader.setDaemon(true);
        reader.start();
        Thread.sleep(300);  // the recorder is connected and delivering
    }

    private void listen() {
        byte[] buffer = new byte[512];
        try (InputStream in = parec.getInputStream()) {
            for (int n; (n = in.read(buffer)) > 0;) {
                long now = System.nanoTime();
                if (now < armedAt || heardAt != 0) continue;
                for (int i = 0; i + 1 < n; i += 2) {
                    int sample = (short) ((buffer[i] & 0xff) | (buffer[i + 1] << 8));
                    if (Math.abs(sample) > THRESHOLD) {
                        heardAt = now;
                        break;
                    }
                }
            }
        } catch (Exception ignored) {
            // stopped
        }
    }

    /** Starts listening for the next first sound; the moment (System.nanoTime) to measure from. */
    long arm() {
        heardAt = 0;
        armedAt = System.nanoTime();
        return armedAt;
    }

    /** Milliseconds from `from` to the first sound after arm(); NaN when none came in 10 s. */
    double waitMs(long from) throws InterruptedException {
        long deadline = System.nanoTime() + 10_000_000_000L;
        while (heardAt == 0 && System.nanoTime() < deadline) Thread.sleep(1);
        return heardAt == 0 ? Double.NaN : (heardAt - from) / 1e6;
    }

    @Override
    public void close() {
        parec.destroy();
    }
}
