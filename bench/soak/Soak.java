package nativetest;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.io.discwright.BurnController;
import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.CDImportListener;
import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.io.discwright.MacBurnJob;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.FileDS;
import com.vmq.melotrax.pc.x.ky;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * One JVM that plays, decodes, imports and burns (to the image recorder) on four threads
 * for a while, then checks that threads, global references, file descriptors and resident
 * memory are back where they started.
 * usage: Soak <seconds> <work dir with tone.wav, tone.mp3, track.aiff>
 */
public final class Soak {
    record Figures(int javaThreads, int osThreads, int globalRefs, int fds, long rssKb, List<String> threadNames) {
        static Figures now() throws IOException {
            long rss = 0;
            for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
                if (line.startsWith("VmRSS:")) rss = Long.parseLong(line.replaceAll("\\D", ""));
            }
            List<String> names = new ArrayList<>();
            try (var tasks = Files.list(Path.of("/proc/self/task"))) {
                for (Path task : tasks.toList()) {
                    try {
                        names.add(Files.readString(task.resolve("comm")).trim());
                    } catch (IOException gone) {
                        // ended meanwhile
                    }
                }
            }
            try (var fds = Files.list(Path.of("/proc/self/fd"))) {
                return new Figures(Thread.activeCount(), names.size(), GlobalRefs.count(), (int) fds.count(), rss,
                                   names.stream().sorted().toList());
            }
        }

        @Override
        public String toString() {
            return String.format("java threads %d, OS threads %d, global refs %d, fds %d, RSS %d kB",
                                 javaThreads, osThreads, globalRefs, fds, rssKb);
        }
    }

    static final AtomicLong failures = new AtomicLong();
    static final AtomicInteger[] rounds = {new AtomicInteger(), new AtomicInteger(), new AtomicInteger(),
                                           new AtomicInteger()};
    static Path work;

    static void play() throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        CountDownLatch ended = new CountDownLatch(1);
        AtomicInteger status = new AtomicInteger(-1);
        proxy.setEndOfMediaListener((player, s, text) -> {
            status.set(s);
            ended.countDown();
        });
        long handle = proxy.createPlayer(new FileDS(work.resolve("tone.wav").toString()));
        if (handle == 0) throw new IllegalStateException("createPlayer gave 0");
        try {
            proxy.play(handle);
            proxy.setPlayTime(handle, 500);
            proxy.doSetVolume(handle, 30);
            if (!ended.await(10, TimeUnit.SECONDS) || status.get() != 0)
                throw new IllegalStateException("no clean end of media: " + status.get());
        } finally {
            proxy.dealloc(handle);
        }
    }

    static void decode() throws Exception {
        MacDecoderProxy proxy = new MacDecoderProxy();
        long handle = proxy.doAlloc(new FileDS(work.resolve("tone.mp3").toString()));
        byte[] block = new byte[32768];
        long total = 0;
        for (int n; (n = proxy.xy1(handle, block)) != -1; ) total += n;
        proxy.xy2(handle, true);
        proxy.doDealloc(handle);
        if (total == 0) throw new IllegalStateException("decoded nothing");
    }

    static void importTrack() throws Exception {
        Path out = Files.createDirectories(work.resolve("import"));
        String[] names = {work.resolve("track.aiff").toString()};
        CDImportTrackInfo[] infos = {new CDImportTrackInfo(1, "Soak", "Artist", "Album", "Genre")};
        int result = MacCDImportJob.importTracks(new CDImportListener(), names, infos, 12, out.toString());
        List<Path> made;
        try (var files = Files.list(out)) {
            made = files.toList();
        }
        for (Path f : made) Files.delete(f);
        if (result != 0 || made.size() != 1) throw new IllegalStateException("import gave " + result + ", " + made);
    }

    static void burn() throws Exception {
        byte[] pcm = new byte[75 * 2352];
        for (int i = 0; i < pcm.length; i++) pcm[i] = (byte) (i * 31);
        int[] outcome = {-1};
        BurnController controller = new BurnController(
            List.of(new ky("one", pcm.length, () -> new BytesDS(pcm)), new ky("two", pcm.length, () -> new BytesDS(pcm))),
            new BurnController.Listener() {
                @Override
                public void progress(int status, int track, int percentTrack, int percentTotal) {}

                @Override
                public void outcome(int status, int errorCode, String errorText) {
                    outcome[0] = status;
                }
            });
        try (BurnDevice device = Discwright.device(0)) {
            int result = MacBurnJob.burn(controller, device, 0, true, false);
            if (result != 0 || outcome[0] != 0)
                throw new IllegalStateException("burn gave " + result + ", outcome " + outcome[0]);
        }
    }

    interface Job {
        void run() throws Exception;
    }

    static Thread worker(String name, int index, long deadline, Job job) {
        Thread t = new Thread(() -> {
            while (System.nanoTime() < deadline) {
                try {
                    job.run();
                    rounds[index].incrementAndGet();
                } catch (Exception | AssertionError e) {
                    failures.incrementAndGet();
                    System.out.println(name + " failed: " + e);
                }
            }
        }, "soak-" + name);
        t.start();
        return t;
    }

    static Figures settled() throws Exception {
        for (int i = 0; i < 3; i++) {
            System.gc();
            Thread.sleep(500);
        }
        return Figures.now();
    }

    public static void main(String[] args) throws Exception {
        long seconds = Long.parseLong(args[0]);
        work = Path.of(args[1]);
        // One round of each first: libraries loaded, caches and the sound server's stream made.
        play();
        decode();
        importTrack();
        burn();
        Figures start = settled();
        System.out.println("start: " + start);
        long deadline = System.nanoTime() + seconds * 1_000_000_000L;
        List<Thread> threads = new ArrayList<>(List.of(
            worker("play", 0, deadline, Soak::play), worker("decode", 1, deadline, Soak::decode),
            worker("import", 2, deadline, Soak::importTrack), worker("burn", 3, deadline, Soak::burn)));
        for (Thread t : threads) t.join();
        Figures end = settled();
        System.out.println("end:   " + end);
        List<String> extra = new ArrayList<>(end.threadNames());
        start.threadNames().forEach(extra::remove);
        if (!extra.isEmpty()) System.out.println("threads not there at the start: " + extra);
        System.out.printf("rounds: play %d, decode %d, import %d, burn %d; failures %d%n", rounds[0].get(),
                          rounds[1].get(), rounds[2].get(), rounds[3].get(), failures.get());
        List<String> problems = new ArrayList<>();
        if (failures.get() > 0) problems.add(failures.get() + " failed rounds");
        if (end.javaThreads() > start.javaThreads()) problems.add("Java threads left");
        if (end.osThreads() > start.osThreads()) problems.add("OS threads left");
        if (end.globalRefs() > start.globalRefs()) problems.add("global references left");
        if (end.fds() > start.fds()) problems.add("file descriptors left");
        // The allocator keeps some freed memory; growth beyond this is memory kept per round.
        if (end.rssKb() > start.rssKb() + 65536) problems.add("resident memory grew");
        System.out.println(problems.isEmpty() ? "soak: back to the start" : "soak FAILED: " + problems);
        System.exit(problems.isEmpty() ? 0 : 1);
    }

    private Soak() {}
}
