package com.vmq.melotrax.pc.demo;

import java.io.File;
import java.util.Arrays;
import java.util.List;

/**
 * A small host for the native libraries. Without arguments it loads all five and says
 * what each offers; with a subcommand it runs that job against the fresh build.
 */
public final class DemoHost {
    static final String[] LIBRARIES = {"Sonelle", "Ripwell", "Discwright", "Cinelet", "Pagelet"};

    /** The subcommands built so far; each job adds its own. */
    static final List<DemoCommand> COMMANDS = List.of(new DecodeCommand(), new PlayCommand(),
        new ImportCommand(), new BurnersCommand(), new BurnCommand(),
        new CdsCommand(), new EjectCommand(), new QtPlayCommand(), new VideoCommand(),
        new BrowseCommand());

    /** What each library offers, by job; "not built yet" until its exports exist. */
    static final String[][] CAPABILITIES = {
        {"Sonelle", "play audio from host bytes; decode to 16-bit PCM", "playback and decoding built"},
        {"Ripwell", "encode ripped CD tracks to AIFF / ADTS AAC / MPEG-4 AAC", "built: ./dev run import"},
        {"Discwright", "list burners, burn audio CDs", "built: burners, burn"},
        {"Cinelet", "video in AWT windows, window-less audio, audio CDs", "built: video, qtplay, cds, eject"},
        {"Pagelet", "web pages in AWT windows", "built: ./dev run browse URL"},
    };

    public static void main(String[] args) throws Exception {
        if (args.length == 0 || args[0].equals("help")) {
            System.exit(summary());
        }
        for (DemoCommand command : COMMANDS) {
            if (command.name().equals(args[0])) {
                System.exit(command.run(Arrays.copyOfRange(args, 1, args.length)));
            }
        }
        System.err.println("unknown command: " + args[0] + " (./dev run lists the commands)");
        System.exit(2);
    }

    static int summary() {
        System.out.println("Native media layer, demo host");
        int failures = 0;
        for (String name : LIBRARIES) {
            String file = System.mapLibraryName(name);
            try {
                System.loadLibrary(name);
                System.out.printf("  %-16s loaded from %s%n", file, locate(file));
            } catch (UnsatisfiedLinkError e) {
                System.out.printf("  %-16s FAILED to load: %s%n", file, e.getMessage());
                failures++;
            }
        }
        System.out.println("Capabilities:");
        for (String[] row : CAPABILITIES) {
            System.out.printf("  %-11s %-58s %s%n", row[0], row[1], row[2]);
        }
        if (COMMANDS.isEmpty()) {
            System.out.println("Commands: none built yet; each library's job adds its own.");
        } else {
            System.out.println("Commands:");
            for (DemoCommand command : COMMANDS) {
                System.out.printf("  ./dev run %-10s %s%n", command.name(), command.usage());
            }
        }
        return failures == 0 ? 0 : 1;
    }

    static String locate(String file) {
        for (String dir : System.getProperty("java.library.path").split(File.pathSeparator)) {
            File candidate = new File(dir, file);
            if (candidate.isFile()) return candidate.getAbsolutePath();
        }
        return "(library path)";
    }
}
