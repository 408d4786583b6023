package nativetest;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * The 60-minute files of the long-file player test, made once per build folder by the
 * fixture this class's main runs: ffmpeg needs up to 40 s for an hour of AAC, which would
 * otherwise be spent inside a test that runs alone, once on each sound server.
 */
final class LongFiles {
    /** Each second carries one of this many tones. */
    static final int TONES = 32;
    static final String TONE_EXPRESSION = "0.25*sin(2*PI*(300+25*mod(floor(t)\\,32))*t)";

    /**
     * File name and ffmpeg's encoder options; a name with ".vbri." gets a VBRI header; one
     * starting "joined" is pieces joined by ffmpeg's stream copy (each piece's padding
     * pattern starts again, as in MP3s users join).
     */
    static final String[][] CASES = {
        {"long.wav", "-c:a pcm_s16le"}, {"long.flac", "-c:a flac"},
        {"xing.mp3", "-c:a libmp3lame -b:a 32k"}, {"cbr.mp3", "-c:a libmp3lame -b:a 32k -write_xing 0"},
        {"long.m4a", "-c:a aac -b:a 32k"}, {"long.aac", "-c:a aac -b:a 32k -f adts"},
        {"long.ogg", "-c:a libvorbis -q:a 0"}, {"opus.ogg", "-c:a libopus -b:a 16k"},
        {"vbr.mp3", "-c:a libmp3lame -q:a 6"}, {"long.vbri.mp3", "-c:a libmp3lame -q:a 6"},
        {"long.caf", "-c:a alac"}, {"joined.mp3", "-c:a libmp3lame -b:a 64k -ar 44100"}};

    /** A name starting "joined": this many pieces, each encoded on its own, then joined. */
    static final int PIECES = 3;

    private LongFiles() {}

    static Path dir() {
        String dir = System.getenv("MELOTRAX_LONG_FILES");
        if (dir == null) throw new IllegalStateException("MELOTRAX_LONG_FILES is not set");
        return Path.of(dir);
    }

    /** A made file; fails clearly when the fixture did not make it. */
    static Path file(String name) {
        Path file = dir().resolve(name);
        if (!Files.isRegularFile(file)) throw new IllegalStateException(file + " was not made by the longfiles fixture");
        return file;
    }

    public static void main(String[] args) throws Exception {
        Path dir = dir();
        Files.createDirectories(dir);
        // The tones once, from the expression; every format is encoded from them.
        Path tones = make(dir, "tones.wav", List.of("-f", "lavfi", "-i", "aevalsrc=" + TONE_EXPRESSION + ":d=3600:s=8000"),
                          "-c:a pcm_s16le");
        ExecutorService pool = Executors.newFixedThreadPool(Math.min(4, Runtime.getRuntime().availableProcessors()));
        try {
            List<Future<Path>> made = new ArrayList<>();
            for (String[] c : CASES) made.add(pool.submit(() -> makeCase(dir, tones, c[0], c[1])));
            for (Future<Path> f : made) System.out.println("made " + f.get());
        } finally {
            pool.shutdownNow();
        }
    }

    private static Path makeCase(Path dir, Path tones, String name, String options) throws Exception {
        List<String> input = List.of("-i", tones.toString());
        if (name.startsWith("joined")) return joined(dir, tones, name, options);
        if (!name.contains(".vbri.")) return make(dir, name, input, options);
        Path xing = make(dir, "xing-" + name, input, options);
        return stamped(dir, name, xing + " " + options, out -> Sound.run(
            List.of(System.getenv("VBRI_FIXTURE"), xing.toString(), out.toString())));
    }

    private static Path joined(Path dir, Path tones, String name, String options) throws Exception {
        int length = 3600 / PIECES;
        StringBuilder list = new StringBuilder();
        for (int k = 0; k < PIECES; k++) {
            List<String> input = List.of("-ss", String.valueOf(k * length), "-t", String.valueOf(length), "-i",
                                         tones.toString());
            list.append("file '").append(make(dir, "piece" + k + "-" + name, input, options)).append("'\n");
        }
        Path pieces = dir.resolve(name + ".pieces");
        Files.writeString(pieces, list.toString(), StandardCharsets.UTF_8);
        return make(dir, name, List.of("-f", "concat", "-safe", "0", "-i", pieces.toString()), "-c copy");
    }

    /** `name` made by ffmpeg from `input` with `options`, unless made so before. */
    private static Path make(Path dir, String name, List<String> input, String options) throws Exception {
        return stamped(dir, name, String.join(" ", input) + " " + options, out -> {
            List<String> command = new ArrayList<>(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-y"));
            command.addAll(input);
            command.addAll(List.of(options.split(" ")));
            command.add(out.toString());
            Sound.run(command);
        });
    }

    interface Maker {
        void make(Path out) throws Exception;
    }

    // A stamp beside the file names what made it, so a changed recipe makes it again; the
    // file is written under another name first, so a cut run leaves no half file behind.
    private static Path stamped(Path dir, String name, String recipe, Maker maker) throws Exception {
        Path out = dir.resolve(name);
        Path stamp = dir.resolve(name + ".recipe");
        if (Files.isRegularFile(out) && Files.isRegularFile(stamp)
            && Files.readString(stamp, StandardCharsets.UTF_8).equals(recipe))
            return out;
        Path part = dir.resolve("part-" + name);
        maker.make(part);
        Files.move(part, out, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        Files.writeString(stamp, recipe, StandardCharsets.UTF_8);
        return out;
    }
}
