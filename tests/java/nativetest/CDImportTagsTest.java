package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Tags a ripper's users expect, read back by ffprobe and exiftool; and how track infos are read. */
class CDImportTagsTest {
    @TempDir static Path dir;
    static Path track;
    static byte[] jpeg, png;

    @BeforeAll
    static void makeFixtures() throws Exception {
        track = Media.tone(dir, "track.aiff", 44100, 2, 1, "pcm_s16be");
        for (String ext : List.of("jpg", "png")) {
            Media.run(List.of("ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=64x64:duration=1", "-frames:v", "1", dir.resolve("cover." + ext).toString()));
        }
        jpeg = Files.readAllBytes(dir.resolve("cover.jpg"));
        png = Files.readAllBytes(dir.resolve("cover.png"));
    }

    static Path importTrack(CDImportTrackInfo info, int code, String name) throws Exception {
        Path out = Files.createDirectories(dir.resolve(name));
        RecordingListener listener = new RecordingListener();
        assertEquals(0, MacCDImportJob.importTracks(listener, new String[] {track.toString()},
                                                    new CDImportTrackInfo[] {info}, code, out.toString()),
                     listener.calls.toString());
        try (var files = Files.list(out)) {
            return files.findFirst().orElseThrow();
        }
    }

    static Map<String, String> exiftool(Path file) {
        String out = new String(Media.run(List.of("exiftool", "-s", "-s", "-charset", "UTF8", file.toString())),
                                StandardCharsets.UTF_8);
        Map<String, String> tags = new java.util.HashMap<>();
        for (String line : out.split("\n")) {
            int colon = line.indexOf(": ");
            if (colon > 0) tags.put(line.substring(0, colon).trim(), line.substring(colon + 2));
        }
        return tags;
    }

    @ParameterizedTest(name = "code {0}, {1} cover")
    @CsvSource({"76, jpeg, mjpeg", "75, png, png"})
    void mpeg4OutputCarriesTagsAndCover(int code, String kind, String pictureCodec) throws Exception {
        byte[] cover = kind.equals("jpeg") ? jpeg : png;
        CDImportTrackInfo info = new CDImportTrackInfo(3, "Süßer Titel", "Die Künstler", "Album ♫", "Jazz")
            .withCover(cover, "image/" + kind);
        Path out = importTrack(info, code, "mp4-" + kind);
        Map<String, String> probe = Media.probe(out, "format_tags=title,artist,album,genre");
        assertEquals("Süßer Titel", probe.get("TAG:title"));
        assertEquals("Die Künstler", probe.get("TAG:artist"));
        assertEquals("Album ♫", probe.get("TAG:album"));
        assertEquals("Jazz", probe.get("TAG:genre"));
        String streams = new String(Media.run(List.of("ffprobe", "-v", "error", "-show_entries",
            "stream=codec_name:stream_disposition=attached_pic", "-of", "csv=p=0", out.toString())),
            StandardCharsets.UTF_8);
        assertTrue(streams.contains(pictureCodec + ",1"), streams);

        Map<String, String> tags = exiftool(out);
        assertEquals("Süßer Titel", tags.get("Title"));
        assertEquals("Die Künstler", tags.get("Artist"));
        assertEquals("Album ♫", tags.get("Album"));
        assertEquals("Jazz", tags.get("Genre"));
        byte[] extracted = Media.run(List.of("exiftool", "-b", "-CoverArt", out.toString()));
        assertArrayEquals(cover, extracted, "the cover bytes are stored unchanged");
    }

    @Test
    void coverThatIsNoPictureLeavesTheTrackWithoutOne() throws Exception {
        CDImportTrackInfo info = new CDImportTrackInfo(1, "Title", null, null, null)
            .withCover("not a picture".getBytes(StandardCharsets.UTF_8), "image/jpeg");
        Path out = importTrack(info, 76, "bad-cover");
        assertEquals("Title", Media.probe(out, "format_tags=title").get("TAG:title"));
        assertFalse(exiftool(out).containsKey("CoverArt"));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        // a 255-byte title is stored whole
        "255 ASCII bytes | 255 | '' | 255",
        // a two-byte character across byte 255 is left out whole
        "200 + 30 two-byte | 200 | é | 254",
        // a character beyond U+FFFF (6 bytes in modified UTF-8) is never split
        "253 + one beyond the BMP | 253 | 𝄞 | 253",
    })
    void longTitlesAreCutAtACharacterBoundary(String label, int asciiCount, String tail, int expectedBytes)
        throws Exception {
        String title = "a".repeat(asciiCount) + (tail.equals("é") ? "é".repeat(30) : tail);
        Path out = importTrack(new CDImportTrackInfo(1, title, null, null, null), 76, "long-" + asciiCount);
        String stored = Media.probe(out, "format_tags=title").get("TAG:title");
        assertEquals(expectedBytes, stored.getBytes(StandardCharsets.UTF_8).length, stored);
        assertTrue(title.startsWith(stored));
    }

    /** A minimal ID3v2.3 tag with title and artist frames. */
    static byte[] id3(String title, String artist) {
        ByteArrayOutputStream frames = new ByteArrayOutputStream();
        for (String[] frame : new String[][] {{"TIT2", title}, {"TPE1", artist}}) {
            byte[] text = frame[1].getBytes(StandardCharsets.UTF_16LE);
            int size = text.length + 3;
            frames.writeBytes(frame[0].getBytes(StandardCharsets.US_ASCII));
            frames.writeBytes(new byte[] {(byte) (size >> 24), (byte) (size >> 16), (byte) (size >> 8), (byte) size, 0, 0});
            frames.writeBytes(new byte[] {1, (byte) 0xFF, (byte) 0xFE});
            frames.writeBytes(text);
        }
        int size = frames.size();
        ByteArrayOutputStream tag = new ByteArrayOutputStream();
        tag.writeBytes(new byte[] {'I', 'D', '3', 3, 0, 0,
                                   (byte) ((size >> 21) & 0x7F), (byte) ((size >> 14) & 0x7F),
                                   (byte) ((size >> 7) & 0x7F), (byte) (size & 0x7F)});
        tag.writeBytes(frames.toByteArray());
        return tag.toByteArray();
    }

    @Test
    void adtsOutputGetsTheId3HeaderInFront() throws Exception {
        byte[] header = id3("Titel über", "Artist");
        Path plain = importTrack(new CDImportTrackInfo(1, "x", null, null, null), 52, "adts-plain");
        Path tagged = importTrack(new CDImportTrackInfo(1, "x", null, null, null).withID3Header(header), 52, "adts-id3");
        byte[] bytes = Files.readAllBytes(tagged);
        assertArrayEquals(header, Arrays.copyOf(bytes, header.length));
        assertArrayEquals(Files.readAllBytes(plain), Arrays.copyOfRange(bytes, header.length, bytes.length),
                          "the encoded stream follows unchanged");
        assertFalse(Files.exists(Path.of(tagged + ".tmp")));
        Map<String, String> probe = Media.probe(tagged, "format_tags=title,artist:stream=codec_name");
        assertEquals("Titel über", probe.get("TAG:title"));
        assertEquals("Artist", probe.get("TAG:artist"));
        assertEquals("aac", probe.get("codec_name"));
        Map<String, String> tags = exiftool(tagged);
        assertEquals("Titel über", tags.get("Title"));
        assertEquals("Artist", tags.get("Artist"));
    }

    @ParameterizedTest(name = "code {0}")
    @CsvSource({"12", "76"})
    void id3HeaderGoesOnlyIntoAdts(int code) throws Exception {
        CDImportTrackInfo info = new CDImportTrackInfo(1, null, null, null, null).withID3Header(id3("T", "A"));
        Path out = importTrack(info, code, "no-id3-" + code);
        byte[] start = Arrays.copyOf(Files.readAllBytes(out), 3);
        assertFalse(Arrays.equals("ID3".getBytes(StandardCharsets.US_ASCII), start));
        assertNull(Media.probe(out, "format_tags=title").get("TAG:title"));
    }

    @Test
    void aiffOutputStaysUntagged() throws Exception {
        Path out = importTrack(new CDImportTrackInfo(1, "Title", "Artist", "Album", "Genre").withCover(jpeg, "image/jpeg"),
                               12, "aiff-plain");
        assertNull(Media.probe(out, "format_tags=title").get("TAG:title"));
        assertEquals("1", Media.probe(out, "format=nb_streams").get("nb_streams"));
    }

    /** Records the getters in the order the library calls them. */
    static final class CallOrderTrackInfo extends CDImportTrackInfo {
        final List<String> calls = new ArrayList<>();

        CallOrderTrackInfo(byte[] cover) {
            super(42, "t", "a", "al", "g");
            withCover(cover, "image/png");
            withFilename(dir.resolve("call-order-" + (cover == null ? "none" : cover.length) + ".aiff").toString());
        }

        String log(String name) {
            calls.add(name);
            return null;
        }

        @Override public int getIndex() { log("getIndex"); return super.getIndex(); }
        @Override public String getTitle() { log("getTitle"); return super.getTitle(); }
        @Override public String getArtist() { log("getArtist"); return super.getArtist(); }
        @Override public String getAlbum() { log("getAlbum"); return super.getAlbum(); }
        @Override public String getGenre() { log("getGenre"); return super.getGenre(); }
        @Override public String getFilename() { log("getFilename"); return super.getFilename(); }
        @Override public byte[] getCoverBytes() { log("getCoverBytes"); return super.getCoverBytes(); }
        @Override public String getCoverMimeType() { log("getCoverMimeType"); return super.getCoverMimeType(); }
        @Override public String getGnTagId() { log("getGnTagId"); return super.getGnTagId(); }
        @Override public String getGnExtendedDataId() { log("getGnExtendedDataId"); return super.getGnExtendedDataId(); }
        @Override public byte[] getID3Header() { log("getID3Header"); return super.getID3Header(); }
    }

    @ParameterizedTest(name = "cover of {0} bytes")
    @CsvSource({"-1", "0", "4"})
    void trackInfoIsReadOnceInOrderAndMimeTypeOnlyWithACoverArray(int coverLength) throws Exception {
        CallOrderTrackInfo info = new CallOrderTrackInfo(coverLength < 0 ? null : new byte[coverLength]);
        // A surplus track info is read too, though no file belongs to it.
        CallOrderTrackInfo surplus = new CallOrderTrackInfo(null);
        RecordingListener listener = new RecordingListener();
        assertEquals(0, MacCDImportJob.importTracks(listener, new String[] {track.toString()},
                                                    new CDImportTrackInfo[] {info, surplus}, 12, dir.toString()));
        List<String> expected = new ArrayList<>(List.of("getIndex", "getTitle", "getArtist", "getAlbum", "getGenre",
                                                        "getFilename", "getCoverBytes"));
        if (coverLength >= 0) expected.add("getCoverMimeType");
        expected.addAll(List.of("getGnTagId", "getGnExtendedDataId", "getID3Header"));
        assertEquals(expected, info.calls);
        assertEquals(10, surplus.calls.size());
        assertTrue(Files.isRegularFile(Path.of(info.getFilename())));
    }
}
