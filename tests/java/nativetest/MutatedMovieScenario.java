package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.IntSupplier;

/**
 * For a child JVM: mutated copies of seed movies (bit flips, truncations, garbage; a
 * fixed seed) through the audio player and the video view, by path and by buffer, each
 * player taking the other route. Before each case a marker line goes to standard error,
 * where the native log lines follow; on standard output "case N audio=OUTCOME view=OUTCOME"
 * (loaded, failed). A second view with a movie answers a message after every case.
 * A case not settled by its deadline prints "hang N ..." and ends the JVM with status 3.
 * args: work folder, number of cases, seed files...
 */
public final class MutatedMovieScenario {
    static final long DEADLINE_MS = Long.getLong("nativetest.deadline", 60_000);  // past the load's own 20 s limit
    static final long SEED = 20231;

    private MutatedMovieScenario() {}

    public static void main(String[] args) throws Exception {
        Path work = Path.of(args[0]);
        int cases = Integer.parseInt(args[1]);
        byte[][] seeds = new byte[args.length - 2][];
        for (int s = 0; s < seeds.length; s++) seeds[s] = Files.readAllBytes(Path.of(args[s + 2]));
        Random random = new Random(SEED);
        List<String> ends = new CopyOnWriteArrayList<>();
        Cinelet cinelet = new Cinelet();
        cinelet.addListener((m, t) -> ends.add(m + ":" + t));
        try (VideoWindow view = new VideoWindow(cinelet, 40, 40, 320, 240);
             VideoWindow witness = new VideoWindow(new Cinelet(), 400, 40, 320, 240)) {
            witness.send(MSG_LOAD_FILE, args[2]);
            for (int i = 0; i < cases; i++) {
                byte[] bytes = mutate(seeds[i % seeds.length], i, random);
                Path file = work.resolve("case-" + i + extension(args[2 + i % seeds.length]));
                Files.write(file, bytes);
                boolean audioByPath = i % 2 == 0;
                System.err.println("== case " + i + " audio " + (audioByPath ? "path" : "buffer"));
                String audio = audioCase(i, file, bytes, audioByPath);
                System.err.println("== case " + i + " view " + (audioByPath ? "buffer" : "path"));
                ends.clear();
                String video = viewCase(i, view, ends, file, bytes, !audioByPath);
                int percent = 5 + i % 90;
                int volume = (int) (percent / 100.0f * 100.0f);  // single precision, cut toward zero
                witness.send(MSG_SET_VOLUME, Integer.toString(percent));
                settle(i, "witness at volume " + volume, () -> witness.query(MSG_GET_VOLUME) == volume ? 1 : 0, 0,
                       () -> "volume " + witness.query(MSG_GET_VOLUME) + ", state " + witness.query(MSG_GET_STATE));
                System.out.println("case " + i + " audio=" + audio + " view=" + video);
                Files.delete(file);
            }
            System.err.println("== good loads");
            String good = args[2];
            System.out.println("good audio=" + audioCase(-1, Path.of(good), Files.readAllBytes(Path.of(good)), true)
                               + " view=" + viewCase(-1, view, ends, Path.of(good), null, true));
        }
        System.out.flush();
        System.exit(0);
    }

    static String extension(String seed) {
        return seed.substring(seed.lastIndexOf('.'));
    }

    /** Case i's copy: bit flips (half in the first 4 KiB, where the headers are), a cut, or garbage. */
    static byte[] mutate(byte[] seed, int i, Random random) {
        byte[] bytes = seed.clone();
        switch (i / 4 % 3) {
            case 0 -> {
                int flips = 1 + random.nextInt(64);
                for (int f = 0; f < flips; f++) {
                    int at = f % 2 == 0 ? random.nextInt(Math.min(4096, bytes.length)) : random.nextInt(bytes.length);
                    bytes[at] ^= (byte) (1 << random.nextInt(8));
                }
            }
            case 1 -> bytes = java.util.Arrays.copyOf(bytes, 16 + random.nextInt(bytes.length - 16));
            default -> {
                int length = 1 + random.nextInt(4096);
                int at = random.nextInt(Math.max(1, bytes.length - length));
                for (int b = 0; b < length && at + b < bytes.length; b++) bytes[at + b] = (byte) random.nextInt(256);
            }
        }
        return bytes;
    }

    static ByteBuffer direct(byte[] bytes) {
        ByteBuffer buffer = ByteBuffer.allocateDirect(bytes.length);
        buffer.put(bytes).flip();
        return buffer;
    }

    static String audioCase(int i, Path file, byte[] bytes, boolean byPath) throws Exception {
        try (AudioPlayerSession session = new AudioPlayerSession()) {
            session.send(MSG_SET_VOLUME, "0");
            if (byPath) {
                session.loadFile(file);  // returns once loaded or failed
            } else {
                session.send(MSG_LOAD_DATA, direct(bytes));
            }
            session.send(MSG_PLAY);
            MainThreadProbe.drain();  // the loader has run
            return outcome(i, "audio", session::state, () -> session.send(MSG_GET_DURATION), session.callbacks::size);
        }
    }

    static String viewCase(int i, VideoWindow view, List<String> ends, Path file, byte[] bytes, boolean byPath)
        throws Exception {
        view.send(byPath ? MSG_LOAD_FILE : MSG_LOAD_DATA, byPath ? file.toString() : direct(bytes));
        view.send(MSG_SET_VOLUME, "0");
        view.send(MSG_PLAY, null);
        MainThreadProbe.drain();  // the messages have been handled
        String outcome = outcome(i, "view", () -> view.query(MSG_GET_STATE), () -> view.query(MSG_GET_DURATION),
                                 ends::size);
        view.send(MSG_CLOSE, null);
        return outcome;
    }

    /**
     * Loaded: it plays (state 1), ends, or knows its duration (some damaged movies preroll,
     * then never start); failed: no movie left (state 0).
     */
    static String outcome(int i, String player, IntSupplier state, IntSupplier duration, IntSupplier ends)
        throws Exception {
        int settled = settle(i, player, () -> {
            if (ends.getAsInt() > 0) return 1;
            int now = state.getAsInt();
            return now == 1 || (now == 2 && duration.getAsInt() >= 0) ? 1 : now == 0 ? 2 : 0;
        }, 0);
        if (settled == 1) Thread.sleep(100);  // some decoding of what it holds
        return settled == 1 ? "loaded" : "failed";
    }

    /** Waits until `value` is not `unsettled`; past the deadline the case hangs. */
    static int settle(int i, String what, IntSupplier value, int unsettled) throws Exception {
        return settle(i, what, value, unsettled, () -> "");
    }

    static int settle(int i, String what, IntSupplier value, int unsettled, java.util.function.Supplier<String> why)
        throws Exception {
        long deadline = System.nanoTime() + DEADLINE_MS * 1_000_000;
        for (;;) {
            int now = value.getAsInt();
            if (now != unsettled) return now;
            if (System.nanoTime() > deadline) {
                Thread probe = new Thread(MainThreadProbe::drain);
                probe.setDaemon(true);
                probe.start();
                probe.join(5000);
                System.out.println("hang " + i + " " + what + " (" + why.get() + ", main thread "
                                   + (probe.isAlive() ? "stuck" : "answers") + ")");
                System.out.flush();
                if (Boolean.getBoolean("nativetest.linger")) Thread.sleep(120_000);  // for a debugger
                System.exit(3);
            }
            Thread.sleep(5);
        }
    }
}
