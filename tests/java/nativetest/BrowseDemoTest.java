package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;

/** ./dev run browse on a machine without a display: a private Xvfb, the page, a screenshot. */
class BrowseDemoTest {
    @Test
    void browseWithoutADisplaySavesTheScreenshot() throws Exception {
        try (WebServer server = new WebServer()) {
            server.page("/home", "<html><body style='margin:0;background:#c02080'>"
                + "<iframe src='http://localhost:" + WebServer.closedPort() + "/elsewhere'></iframe>"
                + "<iframe src='/inner'></iframe></body></html>");
            server.page("/inner", "<html>inner</html>");
            Path hostJar = Path.of(System.getProperty("nativetest.classpath").split(":")[0]);
            Path build = hostJar.getParent().getParent();
            ProcessBuilder builder = new ProcessBuilder("bash",
                System.getenv("MELOTRAX_SOURCE_DIR") + "/host/run-browse.sh", build.toString(), server.url("/home"))
                .redirectErrorStream(true);
            builder.environment().remove("DISPLAY");
            Process demo = Processes.start(builder);
            String out = new String(demo.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            assertEquals(0, demo.waitFor(), out);
            assertTrue(out.contains("allow  " + server.url("/home")), out);
            assertTrue(out.contains("allow  " + server.url("/inner")), out);
            assertTrue(out.contains("refuse http://localhost:"), "another host is refused:\n" + out);
            assertTrue(out.contains("message 0 " + server.url("/home")), out);
            BufferedImage shot = ImageIO.read(new File(build.toFile(), "browse.png"));
            assertTrue(Browsing.share(shot, 0xc02080) > 0.5, "the page's colour fills the screenshot");
        }
    }
}
