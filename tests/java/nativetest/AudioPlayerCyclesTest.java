package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.lang.ref.WeakReference;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.concurrent.ThreadLocalRandom;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Many audio players made, loaded, played and released in one JVM, and one player loaded
 * over and over while two Java threads command and query it: nothing may be left behind
 * and nothing may crash.
 */
class AudioPlayerCyclesTest {
    static final int CYCLES = 200;
    @TempDir static Path dir;
    static MediaServer server;
    static Path tone, endsAtOnce;

    @BeforeAll
    static void start() throws Exception {
        server = new MediaServer(dir);
        tone = Sound.sine(dir, "tone.mp3", 440, 3);
        endsAtOnce = Sound.sine(dir, "blip.wav", 440, 0.05);
    }

    @AfterAll
    static void stop() {
        server.close();
    }

    static int count(String procDir) {
        String[] entries = new File(procDir).list();
        return entries == null ? -1 : entries.length;
    }

    /** Each open descriptor with what it refers to, so a difference names what was left. */
    static Map<Integer, String> descriptors() {
        Map<Integer, String> table = new TreeMap<>();
        File[] entries = new File("/proc/self/fd").listFiles();
        if (entries == null) return table;
        for (File f : entries) {
            try {
                table.put(Integer.parseInt(f.getName()), Files.readSymbolicLink(f.toPath()).toString());
            } catch (IOException | NumberFormatException e) {
                // closed while listed (the listing's own descriptor among them)
            }
        }
        return table;
    }

    /** A socket's line in the kernel's tables (addresses, state), to tell whose it is. */
    static String socketLine(String target) {
        java.util.regex.Matcher m = java.util.regex.Pattern.compile("socket:\\[(\\d+)]").matcher(target);
        if (!m.matches()) return "";
        for (String table : List.of("tcp", "tcp6", "udp", "udp6", "unix", "netlink", "raw", "packet")) {
            try {
                for (String line : Files.readAllLines(Path.of("/proc/net", table))) {
                    if (List.of(line.trim().split("\\s+")).contains(m.group(1))) return " (" + table + ": " + line.trim() + ")";
                }
            } catch (IOException e) {
                // no such table
            }
        }
        return "";
    }

    static String difference(Map<Integer, String> before, Map<Integer, String> after) {
        StringBuilder text = new StringBuilder();
        after.forEach((fd, target) -> {
            if (!target.equals(before.get(fd))) text.append(" +").append(fd).append('=').append(target).append(socketLine(target));
        });
        before.forEach((fd, target) -> {
            if (!target.equals(after.get(fd))) text.append(" -").append(fd).append('=').append(target);
        });
        return text.toString();
    }

    /** Sound-server connections and streams: each live movie holds one of each. */
    static int serverStreams() {
        String out = new String(Media.run(List.of("pactl", "list", "short", "sink-inputs")))
                     + new String(Media.run(List.of("pactl", "list", "short", "clients")));
        return out.isBlank() ? 0 : out.strip().split("\n").length;
    }

    static void cycle(int i, List<WeakReference<Object>> refs) throws Exception {
        AudioPlayerSession session = new AudioPlayerSession();
        refs.add(new WeakReference<>(session.player));
        switch (i % 4) {
            case 0 -> session.loadFile(tone);
            case 1 -> session.loadUrl(server.url("tone.mp3"));
            case 2 -> session.loadData(loadData(DATA_TYPE_MP3), tone);
            default -> session.loadFile(endsAtOnce);
        }
        session.send(MSG_SET_VOLUME, "0");
        session.send(MSG_PLAY);
        if (i % 4 == 3) {
            assertTrue(session.awaitCallbacks(1, 60), "no end of audio in cycle " + i);
        } else if (i % 8 < 4) {
            Thread.sleep(30);
        }
        session.close();
    }

    /**
     * Waits until `value` drops to `limit`, the main thread and the movies' worker having
     * finished their work (a minute: a busy machine tears pipelines down slowly).
     */
    static int settle(java.util.function.IntSupplier value, int limit) throws InterruptedException {
        long deadline = System.nanoTime() + 60_000_000_000L;
        int now = value.getAsInt();
        while (now > limit && System.nanoTime() < deadline) {
            Thread.sleep(100);
            System.gc();
            now = value.getAsInt();
        }
        return now;
    }

    @Test
    void cyclesLeaveNoThreadReferenceStreamOrDescriptorBehind() throws Exception {
        assumeFalse(URL_RACES, "the http: run is for the race");
        List<WeakReference<Object>> refs = new ArrayList<>();
        for (int i = 0; i < 8; i++) cycle(i, refs);  // GStreamer's plugins, pools and caches
        int streams = settle(AudioPlayerCyclesTest::serverStreams, 0);
        Thread.sleep(500);
        int threads = count("/proc/self/task"), fds = count("/proc/self/fd"), globals = GlobalRefs.count();
        Map<Integer, String> openBefore = descriptors();
        for (int i = 8; i < CYCLES; i++) cycle(i, refs);
        assertEquals(streams, settle(AudioPlayerCyclesTest::serverStreams, streams), "streams at the sound server");
        assertEquals(globals, settle(GlobalRefs::count, globals), "global references");
        // GStreamer keeps a few idle pool threads for a while; they are reused, not added.
        int threadsAfter = settle(() -> count("/proc/self/task"), threads + 2);
        assertTrue(threadsAfter <= threads + 2, "threads: " + threads + " before, " + threadsAfter + " after");
        int fdsAfter = settle(() -> count("/proc/self/fd"), fds);
        assertEquals(fds, fdsAfter, () -> "file descriptors:" + difference(openBefore, descriptors()));
        settle(() -> (int) refs.stream().filter(r -> r.get() != null).count(), 0);
        assertEquals(0, refs.stream().filter(r -> r.get() != null).count(), "players still reachable");
    }

    static final boolean URL_RACES = "1".equals(System.getenv("MELOTRAX_URL_RACES"));

    @Test
    void loadingOnTheMainThreadWhileTwoThreadsCommandAndQueryNeverCrashes() throws Exception {
        AtomicBoolean running = new AtomicBoolean(true);
        AtomicReference<Throwable> failure = new AtomicReference<>();
        try (AudioPlayerSession session = new AudioPlayerSession()) {
            Runnable commands = () -> {
                ThreadLocalRandom random = ThreadLocalRandom.current();
                while (running.get()) {
                    switch (random.nextInt(6)) {
                        case 0 -> session.send(MSG_PLAY);
                        case 1 -> session.send(MSG_PAUSE);
                        case 2 -> session.send(MSG_SET_VOLUME, "0");
                        case 3 -> session.send(MSG_SET_POSITION, String.valueOf(random.nextDouble(3)));
                        case 4 -> session.send(random.nextBoolean() ? MSG_CLOSE : MSG_GET_STATE);
                        default -> Thread.onSpinWait();
                    }
                }
            };
            Runnable queries = () -> {
                while (running.get()) {
                    int duration = session.send(MSG_GET_DURATION), position = session.send(MSG_GET_POSITION);
                    int state = session.state(), volume = session.send(MSG_GET_VOLUME);
                    if (duration < -1 || duration > 3 || position < -1 || state < 0 || state > 2
                        || (volume != 0 && volume != 100)) {
                        failure.compareAndSet(null, new AssertionError(
                            "answers " + duration + " " + position + " " + state + " " + volume));
                    }
                }
            };
            List<Thread> threads = List.of(new Thread(commands), new Thread(queries));
            threads.forEach(t -> t.setUncaughtExceptionHandler((th, e) -> failure.compareAndSet(null, e)));
            threads.forEach(Thread::start);
            session.send(MSG_SET_VOLUME, "0");
            long end = System.nanoTime() + 5_000_000_000L;
            for (int i = 0; System.nanoTime() < end; i++) {
                switch (i % 3) {
                    // Stopped while their request is under way: the source must let go cleanly.
                    case 0 -> {
                        if (URL_RACES) session.loadUrl(server.url("tone.mp3"));
                        else session.loadFile(tone);
                    }
                    case 1 -> session.loadData(loadData(DATA_TYPE_MP3), tone);
                    default -> session.loadFile(tone);
                }
                Thread.sleep(i % 5 * 10);
            }
            running.set(false);
            for (Thread t : threads) t.join();
        }
        if (failure.get() != null) throw new AssertionError(failure.get());
    }
}
