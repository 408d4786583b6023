package nativetest;

import java.awt.Canvas;
import java.awt.Color;
import java.awt.Frame;
import java.awt.Rectangle;
import javax.swing.JButton;
import javax.swing.JFrame;
import javax.swing.UIManager;

/** Scenarios run in a child JVM: a JVM exiting with views open, the GTK look-and-feel. */
public final class DesktopScenario {
    private DesktopScenario() {}

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "exit-with-two-views" -> exitWithTwoViews();
            case "exit-with-two-canvases" -> exitWithTwoCanvases();
            case "gtk-look-and-feel" -> gtkLookAndFeel(args[1]);
            default -> throw new IllegalArgumentException(args[0]);
        }
    }

    static void exitWithTwoViews() {
        Frame f = Screen.onEdt(() -> {
            Frame made = new Frame("two views");
            made.setLayout(null);
            made.setBackground(new Color(ComponentBridgeTest.BACKGROUND));
            made.setBounds(0, 0, 600, 300);
            return made;
        });
        ColourViewA a = new ColourViewA(ComponentBridgeTest.RED);
        ColourViewB b = new ColourViewB(ComponentBridgeTest.GREEN);
        Screen.onEdt(() -> {
            a.setBounds(20, 20, 250, 200);
            b.setBounds(300, 20, 250, 200);
            f.add(a);
            f.add(b);
            f.setVisible(true);
        });
        boolean shown = Screen.eventually(() -> ComponentBridgeTest.showsExactly(a, ComponentBridgeTest.RED) == null
            && ComponentBridgeTest.showsExactly(b, ComponentBridgeTest.GREEN) == null, 10000);
        System.out.println(shown ? "both views shown" : "views not shown");
        System.out.println("exiting at " + System.currentTimeMillis());
        System.out.flush();
        System.exit(0);
    }

    /** The peer of exitWithTwoViews for the exit benchmark: the same Frame, plain Canvases. */
    static void exitWithTwoCanvases() {
        Screen.onEdt(() -> {
            Frame f = new Frame("two canvases");
            f.setLayout(null);
            f.setBounds(0, 0, 600, 300);
            for (int x : new int[] {20, 300}) {
                Canvas c = new Canvas();
                c.setBackground(new Color(ComponentBridgeTest.RED));
                c.setBounds(x, 20, 250, 200);
                f.add(c);
            }
            f.setVisible(true);
        });
        Screen.sleep(500);
        System.out.println("exiting at " + System.currentTimeMillis());
        System.out.flush();
        System.exit(0);
    }

    static void gtkLookAndFeel(String gtkVersion) throws Exception {
        System.setProperty("jdk.gtk.version", gtkVersion);
        UIManager.setLookAndFeel("com.sun.java.swing.plaf.gtk.GTKLookAndFeel");
        ColourViewA v = new ColourViewA(ComponentBridgeTest.RED);
        JFrame f = Screen.onEdt(() -> {
            JFrame made = new JFrame("look and feel");
            made.getContentPane().setLayout(null);
            made.getContentPane().setBackground(new Color(ComponentBridgeTest.BACKGROUND));
            JButton button = new JButton("Swing");
            button.setBounds(320, 20, 120, 30);
            made.getContentPane().add(button);
            v.setBounds(20, 20, 250, 200);
            made.getContentPane().add(v);
            made.setBounds(0, 0, 500, 300);
            made.setVisible(true);
            return made;
        });
        Rectangle area = Screen.onScreen(v);
        Rectangle colour = new Rectangle(area.x + 20, area.y + 100, area.width - 40, 60);
        // GTK 3 shows the view (waited for as long as a hang allows); GTK 2 must not, for a while.
        long wait = gtkVersion.equals("3") ? Screen.HANG_MILLIS : 5000;
        boolean shown = Screen.eventually(() -> Screen.differs(colour, ComponentBridgeTest.RED, null) == null, wait);
        System.out.println(shown ? "view shown" : "view not shown");
        Screen.onEdt(f::dispose);
        v.release();
        System.exit(0);
    }
}
