package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The demo's import command: outputs listed, and an interrupt that removes the partial file. */
class ImportDemoTest {
    @TempDir Path dir;

    Process demo(String... args) throws Exception {
        List<String> command = new java.util.ArrayList<>(List.of(
            System.getProperty("nativetest.java", "java"), "-Xcheck:jni",
            "-Djava.library.path=" + System.getProperty("nativetest.libpath"),
            "-cp", System.getProperty("nativetest.classpath"), "com.vmq.melotrax.pc.demo.DemoHost", "import"));
        command.addAll(List.of(args));
        return Processes.start(new ProcessBuilder(command).redirectErrorStream(true));
    }

    @Test
    void importsAndListsTheOutputs() throws Exception {
        Path source = Media.tone(dir, "song.aiff", 44100, 2, 1, "pcm_s16be");
        Process process = demo("--format", "52", "--dest", dir.resolve("out").toString(), source.toString());
        String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, process.waitFor(), output);
        assertTrue(output.contains("track 1/1 [####################] 100%   all [####################] 100%"), output);
        assertTrue(output.contains(dir.resolve("out/song.aac") + " ("), output);
    }

    @Test
    void interruptCancelsAndRemovesThePartialFile() throws Exception {
        Path source = Media.tone(dir, "long.aiff", 44100, 2, 240, "pcm_s16be");
        Path out = dir.resolve("out");
        Process process = demo("--format", "76", "--dest", out.toString(), source.toString());
        InputStream stream = process.getInputStream();
        StringBuilder seen = new StringBuilder();
        // Wait until the job is under way, then interrupt as a terminal's Ctrl-C would.
        while (!seen.toString().contains("track 1/1 [#")) {
            int c = stream.read();
            if (c < 0) assertTrue(false, "the demo ended (" + process.waitFor() + ") before it was interrupted: " + seen);
            seen.append((char) c);
        }
        assertTrue(Files.exists(out.resolve("long.mp4")), "the partial file is being written");
        Processes.start(new ProcessBuilder("kill", "-INT", String.valueOf(process.pid()))).waitFor();
        CompletableFuture<byte[]> rest = CompletableFuture.supplyAsync(() -> Media.readAll(stream));
        assertTrue(process.waitFor(60, TimeUnit.SECONDS));
        String output = seen + new String(rest.get(), StandardCharsets.UTF_8);
        assertTrue(output.contains("cancelled"), output);
        assertTrue(output.contains("import ended with -8"), output);
        assertFalse(Files.exists(out.resolve("long.mp4")), "the partial file is removed");
        assertFalse(output.contains("WARNING in native method"), output);
    }
}
