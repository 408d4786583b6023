package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/** What the listener hears and what is left on disk, per job. */
class CDImportJobTest {
    // The engine reads through a 65,536-byte buffer: 16,384 stereo 16-bit frames a chunk.
    static final int CHUNK_FRAMES = 16384;

    @TempDir static Path dir;
    static Path track, twoChunks, mp3, text, silence;

    @BeforeAll
    static void makeFixtures() throws Exception {
        track = Media.tone(dir, "1 Track.aiff", 44100, 2, 1.5, "pcm_s16be");
        twoChunks = Media.tone(dir, "two chunks.aiff", 44100, 2, 2.0 * CHUNK_FRAMES / 44100, "pcm_s16be");
        mp3 = Media.tone(dir, "compressed.mp3", 44100, 2, 1, "libmp3lame");
        silence = dir.resolve("no frames.aiff");
        Media.run(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                          "anullsrc=r=44100:cl=stereo", "-t", "0", "-c:a", "pcm_s16be", silence.toString()));
        text = Files.writeString(dir.resolve("notes.aiff"), "not audio at all\n".repeat(100));
    }

    Path folder(String name) throws Exception {
        return Files.createDirectories(dir.resolve(name));
    }

    static int run(RecordingListener listener, List<Path> sources, CDImportTrackInfo[] infos, int code,
                   String dest) {
        String[] names = sources.stream().map(Path::toString).toArray(String[]::new);
        return MacCDImportJob.importTracks(listener, names, infos, code, dest);
    }

    @ParameterizedTest
    @ValueSource(ints = {13, 50, 54, 74, 78, 0, -1})
    void unsupportedCodeReturnsMinus4AndTellsNobody(int code) throws Exception {
        RecordingListener listener = new RecordingListener();
        Path out = folder("unsupported" + code);
        assertEquals(-4, run(listener, List.of(track), new CDImportTrackInfo[0], code, out.toString()));
        assertEquals(List.of(), listener.calls);
        try (var files = Files.list(out)) {
            assertEquals(0, files.count());
        }
    }

    @Test
    void emptyFileNameArrayRunsNoTrack() throws Exception {
        RecordingListener listener = new RecordingListener();
        assertEquals(0, run(listener, List.of(), new CDImportTrackInfo[0], 76, folder("empty").toString()));
        assertEquals(List.of("error 0 0"), listener.calls);
    }

    @Test
    void oneTrackReportsItsProgressInOrder() throws Exception {
        RecordingListener listener = new RecordingListener();
        assertEquals(0, run(listener, List.of(track), new CDImportTrackInfo[0], 12, folder("order").toString()));
        List<String> calls = listener.listenerCalls();
        assertEquals("progress 0 0 0 0", calls.get(0));
        assertEquals(List.of("progress 0 0 100 0", "progress 0 0 100 100", "error 0 0"),
                     calls.subList(calls.size() - 3, calls.size()));
        int last = -1;
        for (String call : calls.subList(0, calls.size() - 3)) {
            int percent = Integer.parseInt(call.split(" ")[3]);
            assertTrue(percent > last && percent <= 99, calls.toString());
            last = percent;
        }
        assertTrue(calls.size() > 4, "a progress report per chunk: " + calls);
        // One cancel query after each written chunk.
        long chunks = calls.size() - 3;
        assertEquals(chunks, listener.calls.stream().filter("cancelled?"::equals).count());
    }

    @ParameterizedTest(name = "{0} + {1} in {2}")
    @CsvSource(delimiter = '|', value = {
        "1 A.B.aiff | 52 | out/ | out/1 A.B.aac",
        "1 A.B.aiff | 12 | out  | out/1 A.B.aiff",
        "NoDot      | 76 | out  | out/NoDot.mp4",
        ".hidden    | 76 | out  | out/.hidden.mp4",
        "ends.      | 52 | out  | out/ends..aac",
        "x.y.       | 52 | out  | out/x.aac",
        ".x.        | 52 | out  | out/.x..aac",
        "x..y       | 76 | out  | out/x..mp4",
    })
    void defaultDestinationNames(String sourceName, int code, String dest, String expected) throws Exception {
        Path base = folder("names-" + code + "-" + sourceName.hashCode());
        Path source = Files.copy(track, base.resolve(sourceName));
        Files.createDirectories(base.resolve("out"));
        RecordingListener listener = new RecordingListener();
        assertEquals(0, run(listener, List.of(source), new CDImportTrackInfo[0], code, base.resolve(dest).toString()
                                + (dest.endsWith("/") ? "/" : "")));
        assertTrue(Files.isRegularFile(base.resolve(expected)), "expected " + expected);
        try (var files = Files.list(base.resolve("out"))) {
            assertEquals(1, files.count());
        }
    }

    @Test
    void trackOwnFileNameIsUsedUnchanged() throws Exception {
        Path elsewhere = folder("elsewhere");
        Path own = elsewhere.resolve("chosen name.m4a");
        CDImportTrackInfo[] infos = {new CDImportTrackInfo(9, "t", null, null, null).withFilename(own.toString())};
        Path dest = folder("own-dest");
        // More file names than track infos: the second gets a default name.
        assertEquals(0, run(new RecordingListener(), List.of(track, track), infos, 76, dest.toString()));
        assertEquals("mp4", Media.probe(own, "format=format_name").get("format_name").split(",")[1]);
        assertTrue(Files.isRegularFile(dest.resolve("1 Track.mp4")));
    }

    @Test
    void existingDestinationIsReplaced() throws Exception {
        Path dest = folder("replace");
        Path target = Files.writeString(dest.resolve("1 Track.aiff"), "old contents");
        assertEquals(0, run(new RecordingListener(), List.of(track), new CDImportTrackInfo[0], 12, dest.toString()));
        assertEquals("aiff", Media.probe(target, "format=format_name").get("format_name"));
    }

    @Test
    void cancelOnSecondOfThreeTracks() throws Exception {
        Path dest = folder("cancel");
        List<Path> sources = new ArrayList<>();
        for (int i = 1; i <= 3; i++) sources.add(Files.copy(twoChunks, dest.resolve("src" + i + ".aiff")));
        Path out = folder("cancel-out");
        RecordingListener listener = new RecordingListener();
        listener.cancelOnTrack = track -> track == 1;
        assertEquals(-8, run(listener, sources, new CDImportTrackInfo[0], 52, out.toString()));
        assertTrue(Files.isRegularFile(out.resolve("src1.aac")));
        assertFalse(Files.exists(out.resolve("src2.aac")), "the cancelled track's file is removed");
        assertFalse(Files.exists(out.resolve("src3.aac")));
        List<String> calls = listener.listenerCalls();
        assertEquals("error 0 7", calls.get(calls.size() - 1));
        assertTrue(calls.stream().noneMatch(c -> c.startsWith("progress 0 2 ")), "track 3 never starts");
        assertTrue(calls.stream().noneMatch(c -> c.startsWith("progress 0 1 100")));
    }

    @Test
    void cancelDuringTheLastChunkIsHonoured() throws Exception {
        Path out = folder("cancel-last");
        RecordingListener listener = new RecordingListener();
        listener.cancelOnTrack = track -> true;
        listener.cancelAfterQueries = 2;  // the second chunk is the last one
        assertEquals(-8, run(listener, List.of(twoChunks), new CDImportTrackInfo[0], 76, out.toString()));
        assertEquals(2, listener.calls.stream().filter("cancelled?"::equals).count());
        try (var files = Files.list(out)) {
            assertEquals(0, files.count());
        }
        assertEquals("error 0 7", listener.calls.get(listener.calls.size() - 1));
    }

    @ParameterizedTest(name = "{0} with code {1}: status {2}")
    @CsvSource({"missing, 76, 6, -43", "text, 76, 6, 1954115647", "mp3, 52, 3, -1"})
    void unusableSourceFailsItsTrackAndLeavesNoOutput(String kind, int code, int status, int result)
        throws Exception {
        Path source = switch (kind) {
            case "missing" -> dir.resolve("no such file.aiff");
            case "text" -> text;
            default -> mp3;
        };
        Path out = folder("bad-" + kind);
        RecordingListener listener = new RecordingListener();
        assertEquals(result, run(listener, List.of(source, track), new CDImportTrackInfo[0], code, out.toString()));
        assertEquals(List.of("error 0 " + status), listener.listenerCalls().subList(
            listener.listenerCalls().size() - 1, listener.listenerCalls().size()));
        try (var files = Files.list(out)) {
            assertEquals(0, files.count(), "no output, and the next track is not started");
        }
    }

    @Test
    void failureBeforeCreatingLeavesAnExistingDestinationAlone() throws Exception {
        Path out = folder("untouched");
        Path existing = Files.writeString(out.resolve("no such file.mp4"), "keep me");
        run(new RecordingListener(), List.of(dir.resolve("no such file.aiff")), new CDImportTrackInfo[0], 76,
            out.toString());
        assertEquals("keep me", Files.readString(existing));
    }

    @Test
    void mp3SourceStillBecomesAiff() throws Exception {
        // Reading converts to the output's PCM, so any decodable source serves the AIFF case.
        Path out = folder("from-mp3");
        assertEquals(0, run(new RecordingListener(), List.of(mp3), new CDImportTrackInfo[0], 12, out.toString()));
        assertEquals("pcm_s16be", Media.probe(out.resolve("compressed.aiff"), "stream=codec_name").get("codec_name"));
    }

    @Test
    void emptyOwnFileNameFailsThatTrack() throws Exception {
        CDImportTrackInfo[] infos = {new CDImportTrackInfo(1, null, null, null, null).withFilename("")};
        RecordingListener listener = new RecordingListener();
        assertEquals(-50, run(listener, List.of(track), infos, 12, folder("empty-name").toString()));
        assertEquals("error 0 6", listener.calls.get(listener.calls.size() - 1));
    }

    @Test
    void nullTrackInfoElementGetsADefaultName() throws Exception {
        Path out = folder("null-info");
        assertEquals(0, run(new RecordingListener(), List.of(track), new CDImportTrackInfo[] {null}, 12, out.toString()));
        assertTrue(Files.isRegularFile(out.resolve("1 Track.aiff")));
    }

    @Test
    void nullArgumentsFailTheJobWithoutCrashing() throws Exception {
        String out = folder("nulls").toString();
        RecordingListener listener = new RecordingListener();
        assertEquals(-5, MacCDImportJob.importTracks(listener, new String[] {track.toString(), null},
                                                     new CDImportTrackInfo[0], 12, out));
        assertEquals(List.of(), listener.calls, "nothing was started");
        assertEquals(4, MacCDImportJob.importTracks(listener, new String[] {track.toString()}, null, 12, out));
        assertEquals(List.of("error 0 4"), listener.calls);
        assertEquals(-5, MacCDImportJob.importTracks(null, new String[] {track.toString()},
                                                     new CDImportTrackInfo[0], 12, out));
        assertEquals(-5, MacCDImportJob.importTracks(new RecordingListener(), null, new CDImportTrackInfo[0], 12, out));
        assertEquals(-5, MacCDImportJob.importTracks(new RecordingListener(), new String[0], new CDImportTrackInfo[0],
                                                     12, null));
        try (var files = Files.list(Path.of(out))) {
            assertEquals(0, files.count());
        }
    }

    @Test
    void nonAsciiNamesPassThrough() throws Exception {
        Path source = Files.copy(track, dir.resolve("Überall ♫ 𝄞.aiff"));
        Path out = folder("unicode ö");
        assertEquals(0, run(new RecordingListener(), List.of(source), new CDImportTrackInfo[0], 52, out.toString()));
        assertTrue(Files.isRegularFile(out.resolve("Überall ♫ 𝄞.aac")),
                   new String(Files.list(out).map(Path::toString).toList().toString().getBytes(StandardCharsets.UTF_8),
                              StandardCharsets.UTF_8));
    }

    @ParameterizedTest(name = "code {0}")
    @ValueSource(ints = {12, 76})
    void sourceWithoutFramesReportsZeroPercent(int code) throws Exception {
        Path out = folder("no-frames-" + code);
        RecordingListener listener = new RecordingListener();
        assertEquals(0, run(listener, List.of(silence), new CDImportTrackInfo[0], code, out.toString()));
        assertEquals(List.of("progress 0 0 0 0", "progress 0 0 100 0", "progress 0 0 100 100", "error 0 0"),
                     listener.listenerCalls());
        Path file = out.resolve(code == 12 ? "no frames.aiff" : "no frames.mp4");
        assertTrue(Media.probe(file, "format=format_name").get("format_name").contains(code == 12 ? "aiff" : "mp4"));
    }
}
