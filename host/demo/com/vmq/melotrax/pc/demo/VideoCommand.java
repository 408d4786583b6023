package com.vmq.melotrax.pc.demo;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;

/**
 * `video FILE|URL`: a window with the video view playing the movie, with its controller
 * bar. F toggles full screen, Escape leaves it (while the window has the keys; once the
 * video was clicked the view keeps them: Escape still leaves full screen, the right-click
 * menu offers the rest). With MELOTRAX_DEMO_SCREENSHOT set (a machine without a display,
 * run-video.sh) it plays two seconds, saves a screenshot of the view there and quits.
 */
final class VideoCommand implements DemoCommand {
    @Override
    public String name() {
        return "video";
    }

    @Override
    public String usage() {
        return "FILE|URL   show a movie in a window (F full screen, Escape back, close to quit)";
    }

    @Override
    public int run(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: ./dev run video FILE|URL");
            return 2;
        }
        String screenshot = System.getenv("MELOTRAX_DEMO_SCREENSHOT");
        boolean url = args[0].matches("^[a-zA-Z][a-zA-Z0-9+.-]*:.*") && !new File(args[0]).exists();
        if (!url && !new File(args[0]).isFile()) {
            System.err.println("no such file: " + args[0]);
            return 2;
        }
        Cinelet view = new Cinelet();
        Frame frame = new Frame("video: " + new File(args[0]).getName());
        CountDownLatch closed = new CountDownLatch(1);
        CountDownLatch ended = new CountDownLatch(1);
        view.addListener((message, text) -> {
            if (message == 0) ended.countDown();
        });
        boolean[] fullScreen = {false};
        KeyAdapter keys = new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_F) {
                    fullScreen[0] = !fullScreen[0];
                    view.sendMessage(MSG_SET_FULL_SCREEN, String.valueOf(fullScreen[0]));
                } else if (e.getKeyCode() == KeyEvent.VK_ESCAPE) {
                    fullScreen[0] = false;
                    view.sendMessage(MSG_SET_FULL_SCREEN, "false");
                }
            }
        };
        EventQueue.invokeAndWait(() -> {
            view.setPreferredSize(new Dimension(640, 360));
            frame.add(view);
            frame.pack();
            frame.setLocation(40, 40);
            frame.addKeyListener(keys);
            view.addKeyListener(keys);
            frame.addWindowListener(new WindowAdapter() {
                @Override
                public void windowClosing(WindowEvent e) {
                    closed.countDown();
                }

                @Override
                public void windowGainedFocus(WindowEvent e) {
                    fullScreen[0] = false;  // back from full screen
                }
            });
            frame.setVisible(true);
        });
        view.sendMessage(url ? MSG_LOAD_URL : MSG_LOAD_FILE, args[0]);
        view.sendMessage(MSG_PLAY, null);
        System.out.println(screenshot == null ? "F: full screen, Escape: back, close the window to quit."
                                              : "Playing on the private X server.");
        int status = 0;
        long started = System.nanoTime();
        while (!closed.await(500, TimeUnit.MILLISECONDS)) {
            int duration = view.query(MSG_GET_DURATION), position = view.query(MSG_GET_POSITION);
            int state = view.query(MSG_GET_STATE);
            System.out.printf("\r%s / %s  %-8s", clock(position), clock(duration),
                              state == STATE_PLAYING ? "playing" : state == STATE_STOPPED ? "stopped" : "no movie");
            System.out.flush();
            double elapsed = (System.nanoTime() - started) / 1e9;
            if (screenshot != null && (elapsed > 2 || ended.getCount() == 0)) {
                Rectangle area = new Rectangle(view.getLocationOnScreen(), view.getSize());
                ImageIO.write(new Robot().createScreenCapture(area), "png", new File(screenshot));
                System.out.println();
                System.out.println(state == STATE_NO_MOVIE ? "The movie could not be loaded (see the log)."
                                                           : "Screenshot of the view saved to " + screenshot);
                status = state == STATE_NO_MOVIE ? 1 : 0;
                break;
            }
            if (ended.getCount() == 0 && state != STATE_PLAYING) System.out.print(" end of movie");
        }
        System.out.println();
        view.release();
        EventQueue.invokeAndWait(frame::dispose);
        return status;
    }

    private static String clock(int seconds) {
        return seconds < 0 ? "--:--" : String.format("%02d:%02d", seconds / 60, seconds % 60);
    }
}
