package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.io.discwright.CDImportListener;
import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;

/** ./dev run import --format CODE --dest DIR FILE...: an import job with progress bars. */
final class ImportCommand implements DemoCommand {
    static final Map<Integer, String> EXTENSIONS = Map.of(
        12, ".aiff", 51, ".aac", 52, ".aac", 53, ".aac", 75, ".mp4", 76, ".mp4", 77, ".mp4");

    @Override
    public String name() {
        return "import";
    }

    @Override
    public String usage() {
        return "--format CODE --dest DIR FILE...  encode tracks (12 AIFF, 51-53 ADTS, 75-77 MPEG-4); Ctrl-C cancels";
    }

    @Override
    public int run(String[] args) throws Exception {
        Integer format = null;
        String dest = null;
        List<String> files = new ArrayList<>();
        for (int i = 0; i < args.length; i++) {
            if (args[i].equals("--format") && i + 1 < args.length) {
                format = Integer.valueOf(args[++i]);
            } else if (args[i].equals("--dest") && i + 1 < args.length) {
                dest = args[++i];
            } else {
                files.add(new File(args[i]).getAbsolutePath());
            }
        }
        if (format == null || dest == null || files.isEmpty()) {
            System.err.println("usage: import " + usage());
            return 2;
        }
        new File(dest).mkdirs();
        CDImportTrackInfo[] infos = new CDImportTrackInfo[files.size()];
        for (int i = 0; i < infos.length; i++) {
            infos[i] = new CDImportTrackInfo(i + 1, baseName(files.get(i)), null, null, null);
        }
        ProgressListener listener = new ProgressListener(files.size());
        int[] result = new int[1];
        String[] names = files.toArray(new String[0]);
        int code = format;
        String folder = dest;
        Thread job = new Thread(() -> result[0] = MacCDImportJob.importTracks(listener, names, infos, code, folder),
                                "import job");
        // Ctrl-C: ask the job to stop at its next chunk, and wait until it has cleaned up
        // and the outputs are listed.
        CountDownLatch reported = new CountDownLatch(1);
        Thread onInterrupt = new Thread(() -> {
            listener.cancel();
            awaitQuietly(reported);
        });
        Runtime.getRuntime().addShutdownHook(onInterrupt);
        job.start();
        job.join();
        System.out.println();
        System.out.println(result[0] == 0 ? "import finished" : "import ended with " + result[0]);
        for (String file : files) {
            File out = new File(dest, baseName(file) + EXTENSIONS.getOrDefault(code, ""));
            if (out.isFile()) System.out.printf("  %s (%d bytes)%n", out.getPath(), out.length());
        }
        System.out.flush();
        reported.countDown();
        try {
            Runtime.getRuntime().removeShutdownHook(onInterrupt);
        } catch (IllegalStateException shuttingDown) {
            // interrupted: the hook is already running and lets the JVM end now
        }
        return result[0] == 0 ? 0 : 1;
    }

    /** The file's name without its extension, as the job names its output. */
    static String baseName(String path) {
        String name = new File(path).getName();
        int dot = name.lastIndexOf('.');
        return dot > 0 && dot < name.length() - 1 ? name.substring(0, dot) : name;
    }

    static void awaitQuietly(CountDownLatch latch) {
        try {
            latch.await();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** Draws one line: the current track's bar and the whole job's. */
    static final class ProgressListener extends CDImportListener {
        final int tracks;

        ProgressListener(int tracks) {
            this.tracks = tracks;
        }

        @Override
        public void handleProgress(int status, int track, int trackPercent, int totalPercent) {
            int overall = (track * 100 + trackPercent) / tracks;
            System.out.printf("\rtrack %d/%d %s %3d%%   all %s %3d%%", track + 1, tracks,
                              bar(trackPercent), trackPercent, bar(overall), overall);
            System.out.flush();
        }

        @Override
        public void handleError(int zero, int status) {
            if (status == 7) System.out.print("\ncancelled");
            else if (status != 0) System.out.print("\nfailed with status " + status);
        }

        static String bar(int percent) {
            int filled = percent * 20 / 100;
            return "[" + "#".repeat(filled) + " ".repeat(20 - filled) + "]";
        }
    }
}
