package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.io.discwright.BurnController;
import com.vmq.melotrax.pc.io.discwright.BurnDevice;
import com.vmq.melotrax.pc.io.discwright.Discwright;
import com.vmq.melotrax.pc.io.discwright.MacBurnJob;
import com.vmq.melotrax.pc.x.FileDS;
import com.vmq.melotrax.pc.x.ky;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/**
 * Burns audio files as an audio CD: each file is decoded to CD audio by the ffmpeg
 * command, then burned with a live progress bar. Ctrl-C cancels the burn.
 */
final class BurnCommand implements DemoCommand {
    @Override
    public String name() {
        return "burn";
    }

    @Override
    public String usage() {
        return "[--device N] [--test] [--speed KBPS] FILE...  burn the files as an audio CD";
    }

    @Override
    public int run(String[] args) throws Exception {
        int deviceIndex = 0;
        boolean testWrite = false;
        double speed = 0;
        List<Path> files = new ArrayList<>();
        for (int i = 0; i < args.length; i++) {
            switch (args[i]) {
                case "--device" -> deviceIndex = Integer.parseInt(args[++i]);
                case "--test" -> testWrite = true;
                case "--speed" -> speed = Double.parseDouble(args[++i]);
                default -> files.add(Path.of(args[i]));
            }
        }
        if (files.isEmpty()) {
            System.err.println("usage: ./dev run burn " + usage());
            return 2;
        }
        if (Discwright.deviceCount() == 0) {
            System.out.println(BurnersCommand.noBurnerHelp());
            return 1;
        }
        try (BurnDevice device = Discwright.device(deviceIndex)) {
            if (device == null) {
                System.out.println("There is no burner " + deviceIndex + "; ./dev run burners lists them.");
                return 1;
            }
            if (!device.isMediumReady()) {
                System.out.println(device.name() + ": insert a blank CD-R or CD-RW first.");
                return 1;
            }
            Path work = Files.createTempDirectory("melotrax-burn");
            try {
                List<ky> items = decodeAll(files, work);
                return burn(device, items, speed, testWrite);
            } finally {
                try (Stream<Path> paths = Files.walk(work)) {
                    paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
                }
            }
        }
    }

    static List<ky> decodeAll(List<Path> files, Path work) throws IOException, InterruptedException {
        List<ky> items = new ArrayList<>();
        for (int i = 0; i < files.size(); i++) {
            Path pcm = work.resolve(String.format("track%02d.pcm", i + 1));
            System.out.println("Decoding " + files.get(i) + " ...");
            // An argument list, never a shell line: file names reach ffmpeg unchanged.
            Process ffmpeg = new ProcessBuilder("ffmpeg", "-v", "error", "-nostdin", "-i",
                files.get(i).toString(), "-f", "s16le", "-ar", "44100", "-ac", "2", "-y", pcm.toString())
                .inheritIO().start();
            if (ffmpeg.waitFor() != 0) throw new IOException("ffmpeg could not decode " + files.get(i));
            long size = Files.size(pcm);
            items.add(new ky(files.get(i).getFileName().toString(), size, () -> new FileDS(pcm.toString())));
        }
        return items;
    }

    static int burn(BurnDevice device, List<ky> items, double speed, boolean testWrite) {
        ProgressBar bar = new ProgressBar(items.size());
        BurnController controller = new BurnController(items, bar);
        CountDownLatch finished = new CountDownLatch(1);
        Thread onInterrupt = new Thread(() -> {
            System.out.println(System.lineSeparator() + "Cancelling the burn ...");
            controller.cancel();
            try {
                finished.await(60, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        });
        Runtime.getRuntime().addShutdownHook(onInterrupt);
        System.out.printf("Burning %d track(s) on %s%s ...%n", items.size(), device.name(),
            testWrite ? " (test write: nothing is written)" : "");
        int result = MacBurnJob.burn(controller, device, speed, true, testWrite);
        System.out.println();
        System.out.println(bar.outcomeText(result));
        String image = System.getenv("MELOTRAX_IMAGE_RECORDER");
        if (bar.outcome == 0 && image != null && !testWrite && device.name().startsWith("IMAGE ")) {
            System.out.println("The image recorder wrote " + image);
        }
        finished.countDown();
        try {
            Runtime.getRuntime().removeShutdownHook(onInterrupt);
        } catch (IllegalStateException shuttingDown) {
            // Ctrl-C: the hook is running and ends now that the burn has.
        }
        return bar.outcome == 0 ? 0 : 1;
    }

    /** One line, redrawn in place, for the burn's notices. */
    static final class ProgressBar implements BurnController.Listener {
        final int tracks;
        volatile int outcome = -1;
        volatile String errorText;
        private String last = "";

        ProgressBar(int tracks) {
            this.tracks = tracks;
        }

        @Override
        public synchronized void progress(int status, int track, int percentTrack, int percentTotal) {
            String line;
            if (status == 2) {
                line = "[" + "#".repeat(30) + "] closing the session ...";
            } else {
                int filled = Math.max(0, Math.min(30, percentTotal * 30 / 100));
                line = String.format("[%s%s] %3d%%  track %d/%d %3d%%", "#".repeat(filled),
                    ".".repeat(30 - filled), percentTotal, track + 1, tracks, percentTrack);
            }
            if (!line.equals(last)) {
                System.out.print("\r" + line + "   ");
                System.out.flush();
                last = line;
            }
        }

        @Override
        public void outcome(int status, int errorCode, String text) {
            outcome = status;
            errorText = text;
        }

        String outcomeText(int result) {
            if (result != 0) return "The burn could not start: the tracks could not be prepared.";
            return switch (outcome) {
                case 0 -> "Done.";
                case 2 -> "Cancelled.";
                case 5 -> "The burn failed: " + errorText;
                default -> "The burn ended with status " + outcome + ".";
            };
        }
    }
}
