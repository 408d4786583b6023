package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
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
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Frame;
import java.awt.Panel;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.TextField;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The video view and the browser in a real Frame on one desktop at one pairing of the
 * JDK's UI scale and GTK's. tests/CMakeLists.txt runs this class once per configuration
 * (a table there), each in one JVM on a desktop of its own (tests/with-desktop.sh). What is
 * checked is what the screen shows in device pixels: the views cover exactly their
 * Canvas's device rectangle, the page's viewport is the Canvas in CSS pixels at the JDK's
 * scale; then the keyboard's way between the views and AWT, full screen, moves, resizes,
 * minimise and restore, and a Swing host's menus and popups over the views.
 */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class DesktopViewsTest {
    // The picture of quadrants.mp4, the controller bar, the Frame around the views.
    static final Color RED = new Color(0xff0000);
    static final Color LIME = new Color(0x00ff00);
    static final Color BLUE = new Color(0x0000ff);
    static final Color YELLOW = new Color(0xffff00);
    static final Color BAR = new Color(0x303030);
    static final Color FRAME = Color.WHITE;
    // The page: its colour and a box of BOX CSS pixels at each corner of its viewport.
    static final Color PAGE = new Color(0xd0c090);
    static final Color FOCUSED_FIELD = new Color(0xffff80);
    static final Color[] BOXES = {new Color(0xff00ff), new Color(0x00ffff), new Color(0xff8000), new Color(0x8000ff)};
    static final int BOX = 40;
    static final String TITLE = "desktop views";

    static final String PAGE_HTML = "<html><head><style>"
        + "html,body{margin:0;height:100%;background:#d0c090}"
        + ".box{position:fixed;width:" + BOX + "px;height:" + BOX + "px}"
        + "#tl{top:0;left:0;background:#ff00ff}#tr{top:0;right:0;background:#00ffff}"
        + "#bl{bottom:0;left:0;background:#ff8000}#br{bottom:0;right:0;background:#8000ff}"
        + "form{position:fixed;left:10%;top:60%;margin:0}"
        + "input{width:160px;height:28px;font-size:16px;border:1px solid #000;background:#fff}"
        + "input:focus{background:#ffff80;outline:none}"
        + "</style></head><body><div class=box id=tl></div><div class=box id=tr></div>"
        + "<div class=box id=bl></div><div class=box id=br></div>"
        + "<form action=/typed><input name=field autocomplete=off></form></body></html>";

    WebServer server;
    Browsing browsing;
    Frame frame;
    Panel content;
    Cinelet video;
    Pagelet page;
    TextField field;

    @BeforeAll
    void open() {
        System.out.printf(Locale.ROOT, "desktop %s: JDK scale %.2f, GTK window scale %d, GTK text scale %.2f%n",
                          DesktopScreen.DESKTOP, DesktopScreen.uiScale(), DesktopProbe.gtkWindowScale(),
                          DesktopProbe.gtkTextScale());
        server = new WebServer().page("/views", PAGE_HTML).page("/typed", PAGE_HTML);
        browsing = new Browsing();
        video = new Cinelet();
        page = new Pagelet(browsing);
        onEdt(() -> {
            frame = new Frame(TITLE);
            frame.setUndecorated(DesktopScreen.weston());  // see place()
            frame.setBackground(FRAME);
            content = new Panel(null);
            content.setBackground(FRAME);
            field = new TextField("");
            content.add(video);
            content.add(page);
            content.add(field);
            frame.add(content);
            layOut(560, 320);
            frame.setLocation(40, 30);
            frame.setVisible(true);
        });
        assertTrue(eventually(() -> video.counterpart() != 0 && page.handle() != 0 && onEdt(frame::isShowing),
                              DesktopScreen.DEADLINE_MS), "the views were made");
        video.sendMessage(MSG_SET_PRESERVE_ASPECT_RATIO, "false");
        video.sendMessage(MSG_LOAD_FILE, TestVideos.path("quadrants.mp4"));
        browsing.load(page, server.url("/views"), null);
    }

    @AfterAll
    void close() {
        onEdt(frame::dispose);
        video.release();
        page.release();
        server.close();
    }

    // The video at the left, the page at its right, an AWT text field below (user space).
    void layOut(int videoWidth, int height) {
        video.setBounds(20, 20, videoWidth, height);
        page.setBounds(40 + videoWidth, 20, 420, height);
        field.setBounds(20, 40 + height, 200, 30);
        content.setPreferredSize(new Dimension(480 + videoWidth, 90 + height));
        frame.pack();
    }

    @Test
    @Order(1)
    void theConfigurationIsTheOneItsNameSays() {
        String jdk = System.getenv("MELOTRAX_EXPECT_JDK_SCALE");
        String gtk = System.getenv("MELOTRAX_EXPECT_GTK_SCALE");
        String text = System.getenv("MELOTRAX_EXPECT_TEXT_SCALE");
        Assumptions.assumeTrue(jdk != null && gtk != null && text != null, "no expected scales given");
        assertEquals(Double.parseDouble(jdk), DesktopScreen.uiScale(), 0.01, "the JDK's UI scale");
        assertEquals(Integer.parseInt(gtk), DesktopProbe.gtkWindowScale(), "GTK's window scale");
        assertEquals(Double.parseDouble(text), DesktopProbe.gtkTextScale(), 0.01, "GTK's text scale");
    }

    @Test
    @Order(2)
    void theVideoFillsItsCanvasWithThePictureAndTheBarAtTheBottom() {
        assertVideo();
    }

    @Test
    @Order(3)
    void thePageFillsItsCanvasWithABoxAtEachCornerOfTheViewport() {
        assertPage();
    }

    @Test
    @Order(4)
    void keysGoToTheClickedViewAndBackToAwt() {
        Assumptions.assumeTrue(DesktopScreen.activation(), "no window can be activated on this desktop");
        // Under weston no view keeps the keys: its window manager puts the X focus back on the
        // Frame when the bridge gives it to a view's window (one made on the root and
        // reparented, which it watches); every run so far. Run by hand there.
        Assumptions.assumeTrue(!DesktopScreen.weston() || System.getenv("MELOTRAX_FOCUS_TESTS") != null,
                               "under weston only with MELOTRAX_FOCUS_TESTS set");
        typeIntoPage("abc");
        clickIntoAwtField();
        DesktopScreen.type("xyz");
        assertTrue(eventually(() -> onEdt(field::getText).equals("xyz"), DesktopScreen.DEADLINE_MS),
                   () -> "the AWT field has " + onEdt(field::getText) + "; the X focus: " + DesktopProbe.focusWindow());
        typeIntoPage("de");
        assertEquals("xyz", onEdt(field::getText), "the page's keys stayed in the page");
        // Into the video view (which swallows keys) and back.
        Rectangle v = device(video);
        clickAt(v);
        assertTrue(eventually(() -> DesktopProbe.focusWithin(v.x, v.y, v.width, v.height), DesktopScreen.DEADLINE_MS),
                   () -> "a click gives the video view at " + v + " the keyboard; the X focus: " + DesktopProbe.focusWindow());
        DesktopScreen.type("q");
        clickIntoAwtField();
        DesktopScreen.type("1");
        assertTrue(eventually(() -> onEdt(field::getText).equals("xyz1"), DesktopScreen.DEADLINE_MS),
                   () -> "after the video view the AWT field has " + onEdt(field::getText) + "; the X focus: "
                       + DesktopProbe.focusWindow());
    }

    @Test
    @Order(5)
    void fullScreenCoversTheScreenAndEscapeOrTheMessageReturns() {
        Rectangle screen = DesktopScreen.screen();
        // A few pixels in: the picture's scaling blends its outermost pixels with black.
        int right = screen.x + screen.width - 4, bottom = screen.y + screen.height - 4;
        int[][] corners = {{screen.x + 3, screen.y + 3}, {right, screen.y + 3}, {screen.x + 3, bottom}, {right, bottom}};
        Color[] expected = {RED, LIME, BAR, BAR};  // the bar stays along the bottom
        String[] leaves = DesktopScreen.activation() ? new String[] {"Escape", "false"} : new String[] {"false"};
        for (String leave : leaves) {
            video.sendMessage(MSG_SET_FULL_SCREEN, "true");
            DesktopScreen.Shot shot = await(screen, s -> {
                for (int i = 0; i < 4; i++) {
                    if (!s.shows(corners[i][0], corners[i][1], expected[i])) return false;
                }
                return true;
            });
            for (int i = 0; i < 4; i++) {
                int[] c = corners[i];
                assertTrue(shot.shows(c[0], c[1], expected[i]),
                           "full screen, corner " + c[0] + "," + c[1] + ": " + hex(shot.at(c[0], c[1])));
            }
            if (leave.equals("Escape")) {
                DesktopScreen.key("Escape");
            } else {
                video.sendMessage(MSG_SET_FULL_SCREEN, leave);
            }
            DesktopScreen.Shot after = await(screen, s -> !s.shows(right, bottom, BAR));
            assertTrue(!after.shows(right, bottom, BAR), leave + " left full screen");
            assertVideo();
        }
    }

    @Test
    @Order(6)
    void theViewsFollowMovesResizesAndMinimiseAndRestore() {
        Assumptions.assumeTrue(DesktopScreen.activation(), "no window can be activated on this desktop");
        Rectangle before = device(video);
        if (DesktopScreen.weston()) {
            // Its window manager ignores a client's own moves: the user's drag, by the white
            // strip below the video.
            int grip = (int) Math.round(10 * DesktopScreen.uiScale());
            DesktopScreen.dragWithSuper(before.x + before.width / 2, before.y + before.height + grip, 90, 60);
        } else {
            Point at = onEdt(() -> frame.getLocation());
            onEdt(() -> frame.setLocation(at.x + 90, at.y + 60));
        }
        assertTrue(eventually(() -> !device(video).getLocation().equals(before.getLocation()), DesktopScreen.DEADLINE_MS),
                   "the Frame moved on the screen");
        assertVideo();
        assertPage();

        onEdt(() -> layOut(640, 360));
        assertTrue(eventually(() -> onEdt(video::getWidth) == 640 && onEdt(frame::isShowing), DesktopScreen.DEADLINE_MS));
        assertVideo();
        assertPage();

        // Without a window manager nothing minimises, nor under weston, whose window manager
        // offers X clients no minimise (no WM_CHANGE_STATE, no _NET_WM_STATE_HIDDEN): the
        // Frame is hidden and shown instead.
        boolean minimise = DesktopScreen.windowManager() && !DesktopScreen.weston();
        Rectangle shown = device(video);
        if (minimise) {
            onEdt(() -> frame.setExtendedState(Frame.ICONIFIED));
        } else {
            onEdt(() -> frame.setVisible(false));
        }
        DesktopScreen.Shot gone = await(shown, s -> !showsPicture(s, shown));
        assertTrue(!showsPicture(gone, shown), "minimised: the picture is gone from the screen");
        if (minimise) {
            onEdt(() -> frame.setExtendedState(Frame.NORMAL));
        } else {
            onEdt(() -> frame.setVisible(true));
        }
        assertVideo();
        assertPage();
        onEdt(() -> layOut(560, 320));
    }

    /** The scale changes while the views are shown (the X settings' window scaling factor). */
    @Test
    @Order(7)
    void aChangeOfGtksScaleKeepsTheViewsOnTheirCanvases() throws IOException {
        String file = System.getenv("MELOTRAX_XSETTINGS_FILE");
        String pid = System.getenv("MELOTRAX_XSETTINGS_PID");
        Assumptions.assumeTrue(file != null && pid != null, "no X settings manager to change");
        int before = DesktopProbe.gtkWindowScale();
        int after = before == 1 ? 2 : 1;
        String settings = Files.readString(Path.of(file), StandardCharsets.UTF_8)
            .replaceAll("Gdk/WindowScalingFactor \\d+", "Gdk/WindowScalingFactor " + after);
        Files.writeString(Path.of(file), settings, StandardCharsets.UTF_8);
        Media.run(java.util.List.of("kill", "-HUP", pid));  // xsettingsd reads its file again
        assertTrue(eventually(() -> DesktopProbe.gtkWindowScale() == after, DesktopScreen.DEADLINE_MS),
                   "GTK's scale is now " + DesktopProbe.gtkWindowScale());
        assertVideo();
        assertPage();
    }

    @Test
    @Order(8)
    void aSwingHostShowsItsMenusPopupsAndLightweightComponentsOverTheViews() {
        Assumptions.assumeTrue(DesktopScreen.activation(), "no window can be activated on this desktop");
        // Under weston's X11 backend a busy machine now and then leaves the Swing window
        // inactive after a click into it (about 1 run in 5 with the suite beside it), and Swing
        // closes the popups of an inactive window; run by hand there.
        Assumptions.assumeTrue(!DesktopScreen.weston() || System.getenv("MELOTRAX_FOCUS_TESTS") != null,
                               "under weston only with MELOTRAX_FOCUS_TESTS set");
        // The same views move into a Swing window.
        onEdt(() -> {
            content.remove(video);
            content.remove(page);
        });
        try (SwingHost host = new SwingHost(video, page)) {
            host.check();
        }
    }

    // What the views must show, from screenshots until they do (or the deadline).

    void assertVideo() {
        assertNull(DesktopScreen.awaitShown(video, DesktopViewsTest::videoProblem), "video");
    }

    void assertPage() {
        assertNull(DesktopScreen.awaitShown(page, DesktopViewsTest::pageProblem), "page");
    }

    static boolean showsPicture(DesktopScreen.Shot s, Rectangle d) {
        return s.shows(d.x + 3, d.y + 3, RED) || s.shows(d.x + d.width - 4, d.y + 3, LIME);
    }

    /** Null when the picture fills the device rectangle above the bar and nothing spills out. */
    static String videoProblem(DesktopScreen.Shot s, Rectangle d) {
        return videoProblem(s, d, FRAME);
    }

    static String videoProblem(DesktopScreen.Shot s, Rectangle d, Color around) {
        String outside = ring(s, d, around);
        if (outside != null) return outside;
        int left = d.x + 3, right = d.x + d.width - 4, lowest = d.y + d.height - 2;
        for (int x : new int[] {d.x + 1, d.x + d.width - 2}) {
            if (!s.shows(x, lowest, BAR)) return "bottom row at x " + x + ": " + hex(s.at(x, lowest)) + ", not the bar";
        }
        int barTop = lowest;
        while (barTop > d.y && s.shows(d.x + 1, barTop - 1, BAR)) barTop--;
        if (barTop < d.y + d.height / 2) return "the bar reaches up to " + barTop;
        Object[][] corners = {{left, d.y + 3, RED}, {right, d.y + 3, LIME}, {left, barTop - 4, BLUE}, {right, barTop - 4, YELLOW}};
        for (Object[] c : corners) {
            int x = (Integer) c[0], y = (Integer) c[1];
            if (!s.shows(x, y, (Color) c[2])) return "picture at " + x + "," + y + ": " + hex(s.at(x, y)) + ", not " + hex((Color) c[2]);
        }
        return null;
    }

    /** Null when the page's colour fills the rectangle with a box of BOX CSS pixels at each corner. */
    static String pageProblem(DesktopScreen.Shot s, Rectangle d) {
        return pageProblem(s, d, FRAME);
    }

    static String pageProblem(DesktopScreen.Shot s, Rectangle d, Color around) {
        String outside = ring(s, d, around);
        if (outside != null) return outside;
        int box = (int) Math.round(BOX * cssScale());
        int cx = d.x + d.width / 2, cy = d.y + d.height / 4;
        if (!s.shows(cx, cy, PAGE)) return "page colour at " + cx + "," + cy + ": " + hex(s.at(cx, cy));
        int[][] corners = {{d.x, d.y, 1, 1}, {d.x + d.width - 1, d.y, -1, 1}, {d.x, d.y + d.height - 1, 1, -1},
                           {d.x + d.width - 1, d.y + d.height - 1, -1, -1}};
        for (int i = 0; i < 4; i++) {
            int x = corners[i][0], y = corners[i][1], dx = corners[i][2], dy = corners[i][3];
            int[][] inside = {{x + 2 * dx, y + 2 * dy}, {x + (box - 3) * dx, y + (box - 3) * dy}};
            int[][] beyond = {{x + (box + 3) * dx, y + 2 * dy}, {x + 2 * dx, y + (box + 3) * dy}};
            for (int[] p : inside) {
                if (!s.shows(p[0], p[1], BOXES[i])) return "box " + i + " at " + p[0] + "," + p[1] + ": " + hex(s.at(p[0], p[1]));
            }
            for (int[] p : beyond) {
                if (!s.shows(p[0], p[1], PAGE)) return "beyond box " + i + " at " + p[0] + "," + p[1] + ": " + hex(s.at(p[0], p[1]));
            }
        }
        return null;
    }

    /**
     * Device pixels per CSS pixel: the JDK's scale (the viewport is the Canvas in the JDK's
     * user space) times GTK's text scale, which WebKit follows as a page zoom.
     */
    static double cssScale() {
        return DesktopScreen.uiScale() * DesktopProbe.gtkTextScale();
    }

    /** Null when the ring just outside shows `around` (null: anything). */
    static String ring(DesktopScreen.Shot s, Rectangle d, Color around) {
        if (around == null) return null;
        for (int[] p : DesktopScreen.ringPoints(d)) {
            if (!s.shows(p[0], p[1], around)) return "outside at " + p[0] + "," + p[1] + ": " + hex(s.at(p[0], p[1]));
        }
        return null;
    }

    // Input.

    static void clickAt(Rectangle d) {
        DesktopScreen.click(d.x + d.width / 2, d.y + d.height / 2, 1);
    }

    /** Clicks into the AWT field and waits until AWT has the keyboard there. */
    void clickIntoAwtField() {
        clickAt(device(field));
        assertTrue(eventually(() -> onEdt(field::isFocusOwner), DesktopScreen.DEADLINE_MS),
                   () -> "the AWT field has the focus; the X focus: " + DesktopProbe.focusWindow());
        Rectangle f = device(field);
        assertTrue(eventually(() -> !DesktopProbe.focusWithin(device(video).x, device(video).y, device(video).width,
                                                               device(video).height)
                                    && !DesktopProbe.focusWithin(device(page).x, device(page).y, device(page).width,
                                                                 device(page).height), DesktopScreen.DEADLINE_MS),
                   () -> "the keyboard left the views for the AWT field at " + f + "; the X focus: "
                       + DesktopProbe.focusWindow());
    }

    /**
     * Clicks into the page's field, waits until the page shows it focused (its colour) with
     * the keyboard in the view, types the text and Return: the form's GET carries it.
     */
    void typeIntoPage(String text) {
        Rectangle d = device(page);
        double s = cssScale();
        int since = browsing.decisionMark();
        int loads = browsing.mark();
        int x = d.x + (int) Math.round((0.1 * onEdt(page::getWidth) * DesktopScreen.uiScale()) + 20 * s);
        int y = d.y + (int) Math.round((0.6 * onEdt(page::getHeight) * DesktopScreen.uiScale()) + 14 * s);
        DesktopScreen.click(x, y, 1);
        DesktopScreen.Shot shot = await(new Rectangle(x, y, 1, 1), p -> p.shows(x, y, FOCUSED_FIELD)
                                        && DesktopProbe.keysSettledIn(page, d));
        assertTrue(shot.shows(x, y, FOCUSED_FIELD), () -> "the page's field shows no focus: " + hex(shot.at(x, y))
                   + "; the X focus: " + DesktopProbe.focusWindow());
        assertTrue(DesktopProbe.keysSettledIn(page, d), () -> "AWT handed the keyboard over to the page; the X focus: "
                   + DesktopProbe.focusWindow() + ", AWT's window active: " + onEdt(frame::isFocused));
        DesktopScreen.type(text);
        DesktopScreen.key("Return");
        browsing.awaitDecision(url -> url.endsWith("/typed?field=" + text), since);
        browsing.await(page, Pagelet.NAV_LOADED, loads);  // the field is there again
    }
}
