package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.MSG_GET_DURATION;
import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.MSG_LOAD_FILE;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** A video view started where GStreamer lacks an element it names says which package to install. */
class MissingElementTest {
    /** In the child JVM: a view loads a movie; the load's log lines go to standard error. */
    public static void main(String[] args) {
        try (VideoWindow w = new VideoWindow(320, 240)) {
            w.send(MSG_LOAD_FILE, TestVideos.path("quadrants.mp4"));
            if (!Screen.eventually(() -> w.query(MSG_GET_DURATION) == 60, 30_000)) throw new AssertionError("no load");
            System.out.println("loaded");
        }
    }

    @Test
    void aViewWithoutGtksinkNamesThePackageToInstall(@TempDir Path dir) throws IOException {
        // GStreamer's plugins, all but the GTK one (gtksink).
        Path system = Path.of(new String(Media.run(List.of("pkg-config", "--variable=pluginsdir", "gstreamer-1.0"))).trim());
        Path plugins = Files.createDirectory(dir.resolve("plugins"));
        try (var files = Files.list(system)) {
            for (Path plugin : (Iterable<Path>) files::iterator) {
                if (!plugin.getFileName().toString().equals("libgstgtk.so")) {
                    Files.createSymbolicLink(plugins.resolve(plugin.getFileName()), plugin);
                }
            }
        }
        Map<String, String> environment = new HashMap<>();
        environment.put("GST_PLUGIN_SYSTEM_PATH_1_0", plugins.toString());
        environment.put("GST_PLUGIN_PATH_1_0", null);
        environment.put("GST_PLUGIN_PATH", null);
        environment.put("GST_REGISTRY_1_0", dir.resolve("registry.bin").toString());
        ChildJvm.Result result = ChildJvm.run(environment, MissingElementTest.class, 120);
        assertEquals(0, result.exitCode(), result.stderr());
        assertTrue(result.stdout().contains("loaded"), "the movie loads without its picture:\n" + result.stderr());
        assertTrue(result.stderr().contains("GStreamer element \"gtksink\" is missing, so the video view shows no "
                                            + "picture: install the package gstreamer1.0-gtk3"), result.stderr());
        assertFalse(result.stderr().matches("(?s).*element \"(playbin|pulsesink|avdec_h264)\" is missing.*"),
                    "only the missing one is named:\n" + result.stderr());
    }
}
