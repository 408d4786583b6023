package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.browser.osx.Pagelet;
import java.awt.BorderLayout;
import java.awt.Frame;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;

/**
 * A browser window that allows navigations within the start URL's host only and prints
 * every decision and navigation message. With --screenshot FILE it waits for the page,
 * saves the window's picture and exits.
 */
final class BrowseCommand implements DemoCommand {
    @Override
    public String name() {
        return "browse";
    }

    @Override
    public String usage() {
        return "URL [--screenshot FILE]   a browser window; navigations only within URL's host";
    }

    @Override
    public int run(String[] args) throws Exception {
        if (args.length != 1 && !(args.length == 3 && args[1].equals("--screenshot"))) {
            System.err.println("usage: ./dev run browse " + usage());
            return 2;
        }
        URI start = URI.create(args[0]);
        if (start.getHost() == null) {
            System.err.println("not a URL with a host: " + args[0]);
            return 2;
        }
        File screenshot = args.length == 3 ? new File(args[2]) : null;
        CountDownLatch loaded = new CountDownLatch(1);
        CountDownLatch closed = new CountDownLatch(1);
        List<Pagelet> views = new CopyOnWriteArrayList<>();
        List<Frame> frames = new CopyOnWriteArrayList<>();

        Pagelet.Host host = new Pagelet.Host() {
            @Override
            public boolean canNavigateToUrl(Pagelet view, String url, byte[] body) {
                boolean allowed = sameHost(start, url);
                System.out.printf("%s %s%s%n", allowed ? "allow " : "refuse", url,
                    body == null ? "" : " body=" + new String(body, StandardCharsets.ISO_8859_1));
                return allowed;
            }

            @Override
            public void navigationMessage(Pagelet view, int id, String text) {
                System.out.printf("message %d %s%n", id, text);
                if (id == Pagelet.NAV_LOADED && views.indexOf(view) == 0) loaded.countDown();
            }

            @Override
            public long createNewWindow(Pagelet view) {
                Pagelet opened = new Pagelet(this);
                long handle = opened.createNSViewLong();
                if (handle != 0) {
                    views.add(opened);
                    java.awt.EventQueue.invokeLater(() -> frames.add(show(opened, "new window", closed)));
                }
                return handle;
            }
        };

        Pagelet browser = new Pagelet(host);
        views.add(browser);
        java.awt.EventQueue.invokeAndWait(() -> frames.add(show(browser, args[0], closed)));
        browser.navigate(args[0], null);
        if (screenshot != null) {
            if (!loaded.await(30, TimeUnit.SECONDS)) {
                System.err.println("the page did not load within 30 s");
                return 1;
            }
            Thread.sleep(500);  // the first paint after the load
            Frame frame = frames.get(0);
            Rectangle area = new Rectangle(frame.getLocationOnScreen(), frame.getSize());
            ImageIO.write(new Robot().createScreenCapture(area), "png", screenshot);
            System.out.println("screenshot: " + screenshot.getAbsolutePath());
        } else {
            closed.await();
        }
        for (Pagelet view : views) view.release();
        return 0;
    }

    static boolean sameHost(URI start, String url) {
        try {
            String host = URI.create(url).getHost();
            return host != null && host.equalsIgnoreCase(start.getHost());
        } catch (IllegalArgumentException e) {
            return false;
        }
    }

    static Frame show(Pagelet view, String title, CountDownLatch closed) {
        Frame frame = new Frame(title);
        frame.setLayout(new BorderLayout());
        frame.add(view, BorderLayout.CENTER);
        frame.setSize(1024, 768);
        frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                frame.dispose();
                closed.countDown();
            }
        });
        frame.setVisible(true);
        return frame;
    }
}
