package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.MSG_GET_STATE;
import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.MSG_PLAY;
import static nativetest.DesktopScreen.await;
import static nativetest.DesktopScreen.device;
import static nativetest.DesktopScreen.hex;
import static nativetest.Screen.eventually;
import static nativetest.Screen.onEdt;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import java.awt.BorderLayout;
import java.awt.Color;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.Point;
import java.awt.Rectangle;
import java.util.function.Supplier;
import javax.swing.Box;
import javax.swing.DefaultListCellRenderer;
import javax.swing.JComboBox;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JLayeredPane;
import javax.swing.JList;
import javax.swing.JMenu;
import javax.swing.JMenuBar;
import javax.swing.JMenuItem;
import javax.swing.JPanel;
import javax.swing.JPopupMenu;
import javax.swing.JSplitPane;
import javax.swing.JToolBar;
import javax.swing.MenuSelectionManager;
import javax.swing.SwingUtilities;
import javax.swing.plaf.basic.ComboPopup;

/**
 * A Swing window around the views, as a media player's would be: a menu bar, a tool bar
 * with a combo box, a split pane with the video at the left and the page at the right,
 * and a lightweight panel over the video. Its menus and popups, light and heavy, must show
 * over the views; AWT's mixing cuts them out of the Canvases.
 */
final class SwingHost implements AutoCloseable {
    static final Color ITEM = new Color(0x20a0a0);
    static final Color OVERLAY = new Color(0xff80c0);
    static final String TITLE = "swing host";

    final Cinelet video;
    final Pagelet page;
    JFrame frame;
    JMenu videoMenu;
    JMenu pageMenu;
    JComboBox<String> combo;
    JSplitPane split;
    JPanel overlay;
    JPopupMenu popup;
    JToolBar tools;

    SwingHost(Cinelet video, Pagelet page) {
        this.video = video;
        this.page = page;
        onEdt(this::build);
        assertTrue(eventually(() -> onEdt(() -> video.isShowing() && page.isShowing()), DesktopScreen.DEADLINE_MS),
                   "the Swing window shows the views");
    }

    private void build() {
        frame = new JFrame(TITLE);
        frame.setUndecorated(DesktopScreen.weston());
        JMenuBar bar = new JMenuBar();
        videoMenu = coloured(new JMenu("Video"));
        pageMenu = coloured(new JMenu("Page"));
        bar.add(videoMenu);
        bar.add(Box.createHorizontalGlue());
        bar.add(pageMenu);
        frame.setJMenuBar(bar);

        combo = new JComboBox<>(new String[] {"one", "two", "three", "four", "five", "six", "seven", "eight"});
        combo.setMaximumRowCount(8);
        combo.setRenderer(new DefaultListCellRenderer() {
            private static final long serialVersionUID = 1L;

            @Override
            public Component getListCellRendererComponent(JList<?> list, Object value, int index, boolean selected,
                                                          boolean focused) {
                Component c = super.getListCellRendererComponent(list, value, index, false, false);
                c.setBackground(ITEM);
                return c;
            }
        });
        tools = new JToolBar();
        tools.setFloatable(false);
        tools.add(combo);
        tools.add(Box.createHorizontalGlue());

        split = new JSplitPane(JSplitPane.HORIZONTAL_SPLIT, video, page);
        split.setContinuousLayout(true);
        video.setMinimumSize(new Dimension(100, 100));
        page.setMinimumSize(new Dimension(100, 100));
        split.setDividerLocation(560);
        frame.getContentPane().add(tools, BorderLayout.NORTH);
        frame.getContentPane().add(split, BorderLayout.CENTER);

        overlay = new JPanel();
        overlay.setBackground(OVERLAY);
        frame.getLayeredPane().add(overlay, JLayeredPane.PALETTE_LAYER);

        popup = new JPopupMenu();
        for (int i = 0; i < 6; i++) popup.add(coloured(new JMenuItem("popup " + i)));

        frame.setSize(1000, 460);
        frame.setLocation(40, 30);
        frame.setVisible(true);
    }

    private static <T extends JComponent> T coloured(T item) {
        item.setOpaque(true);
        item.setBackground(ITEM);
        if (item instanceof JMenu menu) {
            for (int i = 0; i < 8; i++) menu.add(coloured(new JMenuItem(menu.getText() + " " + i)));
        }
        return item;
    }

    /** The overlay's place: over the video, clear of the picture's corners. */
    private void placeOverlay() {
        Point at = SwingUtilities.convertPoint(video, 40, 40, frame.getLayeredPane());
        overlay.setBounds(at.x, at.y, 100, 60);
    }

    void check() {
        assertViews();
        video.sendMessage(MSG_PLAY, null);
        assertTrue(eventually(() -> video.query(MSG_GET_STATE) == 1, DesktopScreen.DEADLINE_MS), "the video plays");

        onEdt(this::placeOverlay);
        Rectangle panel = device(onEdt(() -> overlay));
        assertShows("the lightweight panel over the video", centre(panel), OVERLAY);
        assertViews();

        Rectangle videoArea = device(video);
        Rectangle pageArea = device(page);
        for (boolean light : new boolean[] {true, false}) {
            String kind = light ? "light" : "heavy";
            popupOver(kind + " menu over the playing video", videoArea, () -> openMenu(videoMenu, light),
                      () -> last(videoMenu), this::closeMenus);
            popupOver(kind + " menu over the page", pageArea, () -> openMenu(pageMenu, light),
                      () -> last(pageMenu), this::closeMenus);
            popupOver(kind + " combo box list over the playing video", videoArea, () -> openCombo(light),
                      this::comboList, () -> onEdt(combo::hidePopup));
            popupOver(kind + " popup menu over the page", pageArea, () -> onEdt(() -> {
                popup.setLightWeightPopupEnabled(light);
                popup.show(page, 30, 60);
            }), () -> popup.getComponent(popup.getComponentCount() - 1), () -> onEdt(() -> popup.setVisible(false)));
        }
        assertEquals(1, video.query(MSG_GET_STATE), "the video played on under the popups");

        // The divider moves: both views follow their Canvases.
        onEdt(() -> {
            overlay.setVisible(false);
            split.setDividerLocation(split.getDividerLocation() - 120);
        });
        assertTrue(eventually(() -> !device(video).equals(videoArea), DesktopScreen.DEADLINE_MS), "the divider moved");
        assertViews();
    }

    // Inside a split pane: what lies around a view is Swing's, so only the view is checked.
    private void assertViews() {
        assertNull(DesktopScreen.awaitShown(video, (s, r) -> DesktopViewsTest.videoProblem(s, r, null)),
                   "video in the Swing host");
        assertNull(DesktopScreen.awaitShown(page, (s, r) -> DesktopViewsTest.pageProblem(s, r, null)),
                   "page in the Swing host");
    }

    /** Opens the popup, finds its part over the view and sees the popup's colour there. */
    private void popupOver(String what, Rectangle view, Runnable open, Supplier<Component> part, Runnable close) {
        activate();
        open.run();
        assertTrue(eventually(() -> onEdt(() -> part.get().isShowing()), DesktopScreen.DEADLINE_MS), what + " opened");
        // A heavy popup's window is placed in its own time.
        assertTrue(eventually(() -> !device(onEdt(part::get)).intersection(view).isEmpty(), DesktopScreen.DEADLINE_MS),
                   what + ": the popup does not reach over the view");
        Rectangle over = device(onEdt(part::get)).intersection(view);
        // Clear of the item's text, which starts at its left.
        Point p = new Point(over.x + over.width - 4, over.y + over.height / 2);
        assertShows(what, p, ITEM);
        close.run();
        DesktopScreen.Shot after = await(new Rectangle(p.x, p.y, 1, 1), s -> !s.shows(p.x, p.y, ITEM));
        assertTrue(!after.shows(p.x, p.y, ITEM), what + " closed");
    }

    /**
     * Under weston the window is active before a popup opens: its window manager activates a
     * window on a click in its own time, and Swing closes the popups of a window that loses
     * or has not yet gained the focus. A click on the tool bar's free end activates it.
     */
    private void activate() {
        if (!DesktopScreen.weston() || onEdt(frame::isActive)) return;
        Rectangle bar = device(onEdt(() -> tools));
        DesktopScreen.click(bar.x + bar.width - 10, bar.y + bar.height / 2, 1);
        assertTrue(eventually(() -> onEdt(frame::isActive), DesktopScreen.DEADLINE_MS), "the Swing window is active");
    }

    private void openMenu(JMenu menu, boolean light) {
        onEdt(() -> menu.getPopupMenu().setLightWeightPopupEnabled(light));
        Point p = centre(device(menu));
        DesktopScreen.click(p.x, p.y, 1);
    }

    private void openCombo(boolean light) {
        onEdt(() -> combo.setLightWeightPopupEnabled(light));
        Point p = centre(device(combo));
        DesktopScreen.click(p.x, p.y, 1);
    }

    private Component comboList() {
        ComboPopup list = (ComboPopup) combo.getUI().getAccessibleChild(combo, 0);
        return list.getList();
    }

    private static Component last(JMenu menu) {
        return menu.getItem(menu.getItemCount() - 1);
    }

    private void closeMenus() {
        onEdt(() -> MenuSelectionManager.defaultManager().clearSelectedPath());
    }

    private static Point centre(Rectangle r) {
        return new Point(r.x + r.width / 2, r.y + r.height / 2);
    }

    private static void assertShows(String what, Point p, Color colour) {
        DesktopScreen.Shot shot = await(new Rectangle(p.x, p.y, 1, 1), s -> s.shows(p.x, p.y, colour));
        assertTrue(shot.shows(p.x, p.y, colour), () -> what + ": " + hex(shot.at(p.x, p.y)) + " at " + p);
    }

    @Override
    public void close() {
        onEdt(frame::dispose);
    }
}
