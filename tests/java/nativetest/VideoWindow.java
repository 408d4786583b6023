package nativetest;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.awt.Color;
import java.awt.Frame;
import java.awt.Point;
import java.awt.Rectangle;

/**
 * A real AWT Frame without decorations at a fixed place on the private X server, holding
 * one Cinelet. Pixels are read back from the screen; positions are relative to the
 * Canvas's top left corner.
 */
final class VideoWindow implements AutoCloseable {
    static final Color RED = new Color(255, 0, 0);
    static final Color LIME = new Color(0, 255, 0);
    static final Color BLUE = new Color(0, 0, 255);
    static final Color BLACK = new Color(0, 0, 0);
    static final Color BAR = new Color(0x30, 0x30, 0x30);

    final Frame frame = new Frame("video test");
    final Cinelet view;

    VideoWindow(int width, int height) {
        this(new Cinelet(), 60, 40, width, height);
    }

    VideoWindow(Cinelet view, int x, int y, int width, int height) {
        this.view = view;
        Screen.onEdt(() -> {
            frame.setUndecorated(true);
            frame.setBackground(Color.WHITE);
            frame.setLayout(null);
            frame.add(view);
            place(width, height);
            frame.setLocation(x, y);
            frame.setVisible(true);
        });
        if (!Screen.eventually(() -> view.counterpart() != 0, Screen.HANG_MILLIS)) {
            throw new AssertionError("no native view");
        }
    }

    // The Canvas with a white margin of the Frame's own around it.
    private void place(int width, int height) {
        view.setBounds(MARGIN, MARGIN, width, height);
        frame.setSize(width + 2 * MARGIN, height + 2 * MARGIN);
        frame.validate();
    }

    static final int MARGIN = 20;

    void send(int message, Object content) {
        view.sendMessage(message, content);
    }

    int query(int message) {
        return view.query(message);
    }

    Point origin() {
        return Screen.onEdt(() -> view.getLocationOnScreen());
    }

    void resize(int width, int height) {
        Screen.onEdt(() -> place(width, height));
    }

    /** The screen's pixel at this point of the Canvas. */
    Color pixel(int x, int y) {
        Point o = origin();
        return screenPixel(o.x + x, o.y + y);
    }

    /** The screen's pixel at this point of the screen. */
    static Color screenPixel(int x, int y) {
        return new Color(Screen.capture(new Rectangle(x, y, 1, 1)).getRGB(0, 0));
    }

    static boolean near(Color a, Color b) {
        return Math.abs(a.getRed() - b.getRed()) < 40 && Math.abs(a.getGreen() - b.getGreen()) < 40
            && Math.abs(a.getBlue() - b.getBlue()) < 40;
    }

    boolean shows(int x, int y, Color colour) {
        return shows(x, y, colour, Screen.HANG_MILLIS);
    }

    boolean shows(int x, int y, Color colour, long millis) {
        return Screen.eventually(() -> near(pixel(x, y), colour), millis);
    }

    @Override
    public void close() {
        view.release();
        Screen.onEdt(frame::dispose);
    }
}
