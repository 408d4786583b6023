package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.io.IOException;
import java.io.InputStream;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.SocketChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * `play FILE`: plays a file on the default output with a live position line. Keys:
 * space pause/resume, left/right (or j/l) seek 10 s, up/down (or +/-) volume, q quit.
 */
final class PlayCommand implements DemoCommand {
    @Override
    public String name() {
        return "play";
    }

    @Override
    public String usage() {
        return "FILE   play an audio file (space pause, arrows seek/volume, q quit)";
    }

    @Override
    public int run(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: ./dev run play FILE");
            return 2;
        }
        if (!soundServerReachable()) {
            System.out.println("No sound server is running (PulseAudio or PipeWire's pulse server);"
                               + " start one or point PULSE_SERVER at it.");
            return 3;
        }
        MacPlayerProxy proxy = new MacPlayerProxy();
        CountDownLatch ended = new CountDownLatch(1);
        proxy.setEndOfMediaListener((player, status, text) -> ended.countDown());
        long handle = proxy.createPlayer(new FileDS(args[0]));
        if (handle == 0) {
            System.out.println("Cannot play " + args[0] + ": not an audio file this player decodes.");
            return 1;
        }
        boolean keys = Terminal.raw();
        try {
            int duration = proxy.getDuration(handle);
            proxy.play(handle);
            boolean paused = false;
            while (!ended.await(100, TimeUnit.MILLISECONDS)) {
                int key = keys ? Terminal.key() : -1;
                if (key == 'q') break;
                if (key == ' ') {
                    if (paused) proxy.play(handle);
                    else proxy.pause(handle);
                    paused = !paused;
                } else if (key == 'l' || key == 'j' || key == Terminal.RIGHT || key == Terminal.LEFT) {
                    int step = key == 'l' || key == Terminal.RIGHT ? 10000 : -10000;
                    int target = Math.max(0, Math.min(duration, proxy.getPlayTime(handle) + step));
                    proxy.setPlayTime(handle, target);
                } else if (key == '+' || key == '-' || key == Terminal.UP || key == Terminal.DOWN) {
                    int step = key == '+' || key == Terminal.UP ? 10 : -10;
                    proxy.doSetVolume(handle, proxy.doGetVolume(handle) + step);
                }
                System.out.printf("\r  %s / %s   volume %3d%%   %-7s", clock(proxy.getPlayTime(handle)),
                                  clock(duration), proxy.doGetVolume(handle), paused ? "paused" : "playing");
                System.out.flush();
            }
            System.out.printf("\r  %s / %s   %s%n", clock(proxy.getPlayTime(handle)), clock(duration),
                              ended.getCount() == 0 ? "end of media" : "stopped");
        } finally {
            proxy.dealloc(handle);
            if (keys) Terminal.restore();
        }
        return 0;
    }

    static String clock(int millis) {
        return String.format("%02d:%04.1f", millis / 60000, (millis % 60000) / 1000.0);
    }

    /** PULSE_SERVER's socket, else the user's; a TCP server is taken on trust. */
    static boolean soundServerReachable() {
        String server = System.getenv("PULSE_SERVER");
        if (server != null && !server.isBlank()) {
            for (String entry : server.trim().split("\\s+")) {
                if (!entry.startsWith("unix:") && !entry.startsWith("/")) return true;
                if (connects(Path.of(entry.startsWith("unix:") ? entry.substring(5) : entry))) return true;
            }
            return false;
        }
        String runtime = System.getenv("XDG_RUNTIME_DIR");
        if (runtime != null && connects(Path.of(runtime, "pulse", "native"))) return true;
        return connects(Path.of("/run/pulse/native")) || connects(Path.of("/var/run/pulse/native"));
    }

    static boolean connects(Path socket) {
        if (!Files.exists(socket)) return false;
        try (SocketChannel channel = SocketChannel.open(StandardProtocolFamily.UNIX)) {
            return channel.connect(UnixDomainSocketAddress.of(socket));
        } catch (IOException e) {
            return false;
        }
    }

    /** Single keys from the terminal, when there is one. */
    static final class Terminal {
        static final int LEFT = 1000, RIGHT = 1001, UP = 1002, DOWN = 1003;

        static boolean raw() {
            return System.console() != null && stty("-icanon -echo min 0 time 0");
        }

        static void restore() {
            stty("icanon echo");
            System.out.println();
        }

        static int key() throws IOException {
            InputStream in = System.in;
            if (in.available() == 0) return -1;
            int c = in.read();
            if (c != 27) return c;
            if (in.available() < 2) return -1;
            in.read();
            return switch (in.read()) {
                case 'A' -> UP;
                case 'B' -> DOWN;
                case 'C' -> RIGHT;
                case 'D' -> LEFT;
                default -> -1;
            };
        }

        static boolean stty(String settings) {
            try {
                return new ProcessBuilder("sh", "-c", "stty " + settings + " < /dev/tty")
                           .inheritIO().start().waitFor() == 0;
            } catch (IOException e) {
                return false;
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return false;
            }
        }
    }
}
