package nativetest;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Test media made with the ffmpeg command, and what came out of the private sound
 * server's null sink, recorded from its monitor as 16-bit stereo at 44,100 Hz.
 */
final class Sound {
    static final int RATE = 44100;
    static final String MONITOR = "out.monitor";

    private Sound() {}

    /** Runs ffmpeg with lavfi input expression(s) and output options into dir/name. */
    static Path make(Path dir, String name, String... args) {
        Path out = dir.resolve(name);
        List<String> command = new ArrayList<>(List.of("ffmpeg", "-loglevel", "error", "-y"));
        command.addAll(List.of(args));
        command.add(out.toString());
        run(command);
        return out;
    }

    /** A mono sine of `seconds` at `frequency`, amplitude 1/8, as 16-bit WAV. */
    static Path sine(Path dir, String name, int frequency, double seconds) {
        return make(dir, name, "-f", "lavfi", "-i",
                    "sine=frequency=" + frequency + ":duration=" + seconds + ":sample_rate=" + RATE,
                    "-ac", "1");
    }

    /** Mono, 10 s: second k sounds at 200 + 100 k Hz, so a position can be heard. */
    static Path steps(Path dir, String name) {
        return make(dir, name, "-f", "lavfi", "-i",
                    "aevalsrc=0.25*sin(2*PI*(200+100*floor(t))*t):d=10:s=" + RATE, "-ac", "1",
                    "-c:a", "pcm_s16le");
    }

    static void run(List<String> command) {
        try {
            Process p = Processes.start(new ProcessBuilder(command).redirectErrorStream(true));
            String output = new String(p.getInputStream().readAllBytes());
            if (p.waitFor() != 0) throw new AssertionError(command + " failed: " + output);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    /** parec on the monitor with 10 ms latency, collecting until stop(). */
    static final class Recorder implements AutoCloseable {
        private final Process process;
        private final Thread drain;
        private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();

        Recorder() {
            process = Processes.start(new ProcessBuilder("parec", "--latency-msec=10", "-d", MONITOR, "--raw",
                                                         "--format=s16le", "--rate=" + RATE, "--channels=2")
                                          .redirectError(ProcessBuilder.Redirect.DISCARD));
            drain = new Thread(() -> {
                try (InputStream in = process.getInputStream()) {
                    byte[] buffer = new byte[8192];
                    for (int n; (n = in.read(buffer)) > 0;) {
                        synchronized (bytes) {
                            bytes.write(buffer, 0, n);
                        }
                    }
                } catch (IOException ignored) {
                    // the recorder was stopped
                }
            });
            drain.start();
        }

        /** Frames recorded so far. */
        int frames() {
            synchronized (bytes) {
                return bytes.size() / 4;
            }
        }

        /** Waits until the recorder delivers data, so nothing played is missed. */
        Recorder ready() throws InterruptedException {
            awaitFrames(1, 60);
            return this;
        }

        /** Waits until this many frames have been recorded; fails after `seconds`. */
        void awaitFrames(int count, double seconds) throws InterruptedException {
            long deadline = System.nanoTime() + (long) (seconds * 1e9);
            while (frames() < count) {
                if (System.nanoTime() > deadline)
                    throw new AssertionError("the monitor recorder delivered " + frames() + " of " + count + " frames");
                Thread.sleep(5);
            }
        }

        /** Waits until `sound` seconds louder than `threshold` on the left were recorded; fails after `seconds`. */
        void awaitSound(double sound, double threshold, double seconds) throws InterruptedException {
            long deadline = System.nanoTime() + (long) (seconds * 1e9);
            int needed = (int) (sound * RATE), counted = 0, from = 0;
            byte[] data;
            while (true) {
                synchronized (bytes) {
                    data = bytes.toByteArray();
                }
                for (int f = from; f < data.length / 4; f++) {
                    short left = (short) ((data[4 * f] & 0xff) | (data[4 * f + 1] << 8));
                    if (Math.abs(left / 32768.0) > threshold) counted++;
                }
                from = data.length / 4;
                if (counted >= needed) return;
                if (System.nanoTime() > deadline)
                    throw new AssertionError("heard " + counted / (double) RATE + " of " + sound + " s");
                Thread.sleep(10);
            }
        }

        /** Stops recording; the interleaved samples. */
        Recording stop() throws InterruptedException {
            process.destroy();
            process.waitFor();
            drain.join();
            byte[] data;
            synchronized (bytes) {
                data = bytes.toByteArray();
            }
            short[] samples = new short[data.length / 2];
            ByteBuffer.wrap(data).order(ByteOrder.LITTLE_ENDIAN).asShortBuffer().get(samples);
            return new Recording(samples);
        }

        @Override
        public void close() {
            process.destroy();
            try {
                process.waitFor();
                drain.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    /** Recorded stereo; channel 0 left, 1 right; positions in frames. */
    record Recording(short[] samples) {
        int frames() {
            return samples.length / 2;
        }

        double at(int frame, int channel) {
            return samples[2 * frame + channel] / 32768.0;
        }

        /** The first frame from `from` louder than `threshold` on the channel; -1 if none. */
        int firstSound(int channel, int from, double threshold) {
            for (int f = Math.max(0, from); f < frames(); f++) {
                if (Math.abs(at(f, channel)) > threshold) return f;
            }
            return -1;
        }

        int lastSound(int channel, double threshold) {
            for (int f = frames() - 1; f >= 0; f--) {
                if (Math.abs(at(f, channel)) > threshold) return f;
            }
            return -1;
        }

        /**
         * Seconds of sound on the channel: 10 ms blocks louder than the threshold. Unlike the
         * span from the first to the last sound it does not grow when a starved machine
         * leaves gaps, and still tells a sound cut short or played twice.
         */
        double soundingSeconds(int channel, double threshold) {
            int block = RATE / 100, blocks = 0;
            for (int b = 0; b + block <= frames(); b += block) {
                for (int f = b; f < b + block; f++) {
                    if (Math.abs(at(f, channel)) > threshold) {
                        blocks++;
                        break;
                    }
                }
            }
            return blocks / 100.0;
        }

        /** Of [from, to), the longest stretch without a silent 10 ms block: {start, end}. */
        int[] longestSounding(int channel, int from, int to, double threshold) {
            int block = RATE / 100, bestFrom = from, bestTo = from, runFrom = from;
            for (int b = from; b + block <= to; b += block) {
                boolean sounds = false;
                for (int f = b; f < b + block && !sounds; f++) sounds = Math.abs(at(f, channel)) > threshold;
                if (!sounds) {
                    runFrom = b + block;
                } else if (b + block - runFrom > bestTo - bestFrom) {
                    bestFrom = runFrom;
                    bestTo = b + block;
                }
            }
            return new int[] {bestFrom, bestTo};
        }

        /**
         * The longest stretch of [from, to) without a gap, 10 ms in from each end (where a
         * gap's edge fades): {start, end}; fails when it is shorter than 0.1 s.
         */
        int[] steady(int channel, int from, int to, double threshold) {
            int[] run = longestSounding(channel, from, to, threshold);
            int start = run[0] + RATE / 100, end = run[1] - RATE / 100;
            if (end - start < RATE / 10)
                throw new AssertionError("no 0.1 s without a gap in frames " + from + " to " + to);
            return new int[] {start, end};
        }

        double rms(int channel, int from, int to) {
            double sum = 0;
            for (int f = from; f < to; f++) sum += at(f, channel) * at(f, channel);
            return Math.sqrt(sum / Math.max(1, to - from));
        }

        /** Amplitude of `frequency` in [from, to) (Goertzel), comparable to rms * sqrt 2. */
        double tone(int channel, int from, int to, double frequency) {
            double w = 2 * Math.PI * frequency / RATE, c = 2 * Math.cos(w), s1 = 0, s2 = 0;
            for (int f = from; f < to; f++) {
                double s = at(f, channel) + c * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            double power = s1 * s1 + s2 * s2 - c * s1 * s2;
            return 2 * Math.sqrt(Math.max(0, power)) / Math.max(1, to - from);
        }

        /** Of the step file's tones (200 + 100 k Hz), the k that sounds in [from, to). */
        int step(int from, int to) {
            int best = -1;
            double strongest = 0;
            for (int k = 0; k < 10; k++) {
                double a = tone(0, from, to, 200 + 100 * k);
                if (a > strongest) {
                    strongest = a;
                    best = k;
                }
            }
            return best;
        }

        /** Frequency by zero crossings over [from, to). */
        double frequency(int channel, int from, int to) {
            int crossings = 0;
            for (int f = from + 1; f < to; f++) {
                if ((at(f - 1, channel) < 0) != (at(f, channel) < 0)) crossings++;
            }
            return crossings / 2.0 / ((to - from) / (double) RATE);
        }
    }
}
