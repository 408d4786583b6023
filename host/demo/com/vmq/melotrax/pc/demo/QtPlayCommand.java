package com.vmq.melotrax.pc.demo;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * `qtplay FILE|URL`: plays through libCinelet's window-less audio player with a live line
 * (position, duration, state, volume). Keys as for play: space pause/resume, left/right
 * (or j/l) seek 10 s, up/down (or +/-) volume, q quit.
 */
final class QtPlayCommand implements DemoCommand {
    @Override
    public String name() {
        return "qtplay";
    }

    @Override
    public String usage() {
        return "FILE|URL   play a file or an http(s)/file URL through the window-less audio player";
    }

    @Override
    public int run(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: ./dev run qtplay FILE|URL");
            return 2;
        }
        if (!PlayCommand.soundServerReachable()) {
            System.out.println("No sound server is running (PulseAudio or PipeWire's pulse server);"
                               + " start one or point PULSE_SERVER at it.");
            return 3;
        }
        String target = args[0];
        boolean url = target.matches("^[A-Za-z][A-Za-z0-9+.-]*:.*") && target.contains(":/");
        QTKitAudioPlayer player = new QTKitAudioPlayer();
        CountDownLatch ended = new CountDownLatch(1);
        player.setCallbackListener((p, message, text) -> ended.countDown());
        boolean keys = PlayCommand.Terminal.raw();
        try {
            player.send(url ? MSG_LOAD_URL : MSG_LOAD_FILE, target);
            if (!awaitMovie(player)) {
                System.out.println("Cannot play " + target + " (the native log says why).");
                return 1;
            }
            player.send(MSG_PLAY, null);
            int volume = player.send(MSG_GET_VOLUME, null);
            while (!ended.await(100, TimeUnit.MILLISECONDS)) {
                int key = keys ? PlayCommand.Terminal.key() : -1;
                if (key == 'q') break;
                int state = player.send(MSG_GET_STATE, null);
                if (key == ' ') {
                    player.send(state == STATE_PLAYING ? MSG_PAUSE : MSG_PLAY, null);
                } else if (key == 'l' || key == 'j' || key == PlayCommand.Terminal.RIGHT
                           || key == PlayCommand.Terminal.LEFT) {
                    int step = key == 'l' || key == PlayCommand.Terminal.RIGHT ? 10 : -10;
                    int position = Math.max(0, player.send(MSG_GET_POSITION, null) + step);
                    player.send(MSG_SET_POSITION, String.valueOf(position));
                } else if (key == '+' || key == '-' || key == PlayCommand.Terminal.UP
                           || key == PlayCommand.Terminal.DOWN) {
                    volume = Math.max(0, volume + (key == '+' || key == PlayCommand.Terminal.UP ? 10 : -10));
                    player.send(MSG_SET_VOLUME, String.valueOf(volume));
                }
                line(player, "");
            }
            line(player, ended.getCount() == 0 ? "end of audio" : "stopped");
            System.out.println();
        } finally {
            player.send(MSG_CLOSE, null);
            player.release();
            if (keys) PlayCommand.Terminal.restore();
        }
        return 0;
    }

    /** A URL loads asynchronously: wait until the player holds a movie, up to 10 s. */
    static boolean awaitMovie(QTKitAudioPlayer player) throws InterruptedException {
        for (int i = 0; i < 200; i++) {
            if (player.send(MSG_GET_STATE, null) != STATE_NO_MOVIE) return true;
            Thread.sleep(50);
        }
        return false;
    }

    static void line(QTKitAudioPlayer player, String note) {
        int position = player.send(MSG_GET_POSITION, null), duration = player.send(MSG_GET_DURATION, null);
        String state = switch (player.send(MSG_GET_STATE, null)) {
            case STATE_PLAYING -> "playing";
            case STATE_STOPPED -> "paused";
            default -> "no movie";
        };
        System.out.printf("\r  %s / %s   %-8s volume %3d%%   %-12s", clock(position), clock(duration), state,
                          player.send(MSG_GET_VOLUME, null), note);
        System.out.flush();
    }

    static String clock(int seconds) {
        return seconds < 0 ? "--:--" : String.format("%02d:%02d", seconds / 60, seconds % 60);
    }
}
