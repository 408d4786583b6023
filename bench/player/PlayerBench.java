import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Measurements for bench/player.bench.sh, one per run:
 *   start FILE [peer command...]  ms from play (or the peer's start) to the first sound at the sink
 *   seek FILE                     ms from setPlayTime(7000) to the first sound (the file is silent before 7 s)
 *   cpu FILE                      CPU seconds of this process while the file plays to its end
 */
public final class PlayerBench {

    static double cpuSeconds() throws Exception {
        String[] f = Files.readString(Path.of("/proc/self/stat")).replaceAll(".*\\) ", "").split(" ");
        return (Long.parseLong(f[11]) + Long.parseLong(f[12])) / 100.0;  // utime + stime, in ticks
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0], file = args[1];
        MacPlayerProxy proxy = new MacPlayerProxy();
        CountDownLatch ended = new CountDownLatch(1);
        proxy.setEndOfMediaListener((p, s, t) -> ended.countDown());
        switch (mode) {
            case "start" -> {
                List<String> peer = Arrays.asList(args).subList(2, args.length);
                try (FirstSound ear = new FirstSound()) {
                    long handle = proxy.createPlayer(new FileDS(file));
                    long t = ear.arm();
                    proxy.play(handle);
                    double ours = ear.waitMs(t);
                    proxy.dealloc(handle);
                    Thread.sleep(300);
                    t = ear.arm();
                    Process p = new ProcessBuilder(new ArrayList<>(peer)).inheritIO().start();
                    double theirs = ear.waitMs(t);
                    p.destroy();
                    p.waitFor();
                    System.out.printf("%.1f %.1f%n", ours, theirs);
                }
            }
            case "seek" -> {
                try (FirstSound ear = new FirstSound()) {
                    long handle = proxy.createPlayer(new FileDS(file));
                    proxy.play(handle);
                    Thread.sleep(500);
                    long t = ear.arm();
                    proxy.setPlayTime(handle, 7000);
                    System.out.printf("%.1f%n", ear.waitMs(t));
                    proxy.dealloc(handle);
                }
            }
            case "cpu" -> {
                long handle = proxy.createPlayer(new FileDS(file));
                double before = cpuSeconds();
                proxy.play(handle);
                ended.await(10, TimeUnit.MINUTES);
                double used = cpuSeconds() - before;
                proxy.dealloc(handle);
                System.out.printf("%.2f%n", used);
            }
            default -> throw new IllegalArgumentException(mode);
        }
        System.exit(0);
    }
}
