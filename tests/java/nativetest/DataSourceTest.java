package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** libSonelle's data sources and the audio-file callbacks, against counting host sources. */
class DataSourceTest {
    static final byte[] DATA = CountingDS.sequence(3000);

    CountingDS host = new CountingDS(DATA);
    long source;

    long openJava(CountingDS ds) {
        source = SonelleCore.javaSource(ds);
        assertEquals(0, SonelleCore.open(source));
        return source;
    }

    @AfterEach
    void destroy() {
        if (source != 0) SonelleCore.destroy(source);
    }

    @Test
    void hostEndOfStreamIsZeroBytesWithSuccess() {
        openJava(host);
        host.position = DATA.length;
        byte[] out = new byte[16];
        assertArrayEquals(new long[] {0, 0}, SonelleCore.read(source, out, 16));
        assertArrayEquals(new long[] {0, 0}, SonelleCore.readCallback(source, DATA.length, 16, null));
    }

    @Test
    void aShortHostReadLeavesZerosAfterTheBytes() {
        openJava(host);
        host.readResult = count -> Math.min(count, 10);
        byte[] out = new byte[32];
        assertArrayEquals(new long[] {0, 10}, SonelleCore.read(source, out, 32));
        byte[] expected = new byte[32];
        System.arraycopy(DATA, 0, expected, 0, 10);
        assertArrayEquals(expected, out);
    }

    @Test
    void aWrongSeekFailsAndTheCallbackSaysMinusTwo() {
        openJava(host);
        host.seekError = 1;
        assertEquals(-1, SonelleCore.seek(source, 100));
        assertArrayEquals(new long[] {-2, 0xFFFFFFFFL}, SonelleCore.readCallback(source, 200, 16, null));
    }

    @Test
    void sizeIsAskedOnceUntilClose() {
        openJava(host);
        assertArrayEquals(new long[] {0, 3000}, SonelleCore.size(source));
        assertArrayEquals(new long[] {0, 3000}, SonelleCore.size(source));
        assertEquals(3000, SonelleCore.sizeCallback(source));
        assertEquals(1, host.sizes);
        SonelleCore.close(source);
        assertEquals(1, host.closes);
        assertArrayEquals(new long[] {0, 3000}, SonelleCore.size(source));
        assertEquals(2, host.sizes);
    }

    @Test
    void sequentialReadsTellAndReadOnceEachWithoutSeeking() {
        openJava(host);
        byte[] out = new byte[500];
        for (int i = 0; i < 4; i++) {
            assertArrayEquals(new long[] {0, 500}, SonelleCore.readCallback(source, i * 500L, 500, out));
            assertArrayEquals(Arrays.copyOfRange(DATA, i * 500, i * 500 + 500), out);
        }
        assertEquals(0, host.seeks);
        assertEquals(4, host.tells);
        assertEquals(4, host.reads);
    }

    @Test
    void readingPastTheEndIsCutToTheRest() {
        openJava(host);
        byte[] out = new byte[4096];
        assertArrayEquals(new long[] {0, 2000}, SonelleCore.readCallback(source, 1000, 4096, out));
        assertEquals(1, host.seeks);
        assertArrayEquals(Arrays.copyOfRange(DATA, 1000, 3000), Arrays.copyOf(out, 2000));
    }

    @ParameterizedTest(name = "{0} throwing")
    @CsvSource({"read, -2, -3", "seek, -1, -2", "tell, -1, -1", "size, -1, -1"})
    void hostExceptionsAreClearedAndBecomeStatuses(String method, int status, int callbackStatus) {
        openJava(host);
        RuntimeException boom = new IllegalStateException("boom");
        switch (method) {
            case "read" -> host.throwOnRead = boom;
            case "seek" -> host.throwOnSeek = boom;
            case "tell" -> host.throwOnTell = boom;
            default -> host.throwOnSize = boom;
        }
        long result = switch (method) {
            case "read" -> SonelleCore.read(source, new byte[8], 8)[0];
            case "seek" -> SonelleCore.seek(source, 5);
            case "tell" -> SonelleCore.tell(source)[0];
            default -> SonelleCore.size(source)[0];
        };
        assertEquals(status, result);
        // The callback starts with tell and size and seeks only for another position.
        assertEquals(callbackStatus, SonelleCore.readCallback(source, 100, 8, null)[0]);
    }

    @Test
    void failedTellAndSizeAnswerZero() {
        openJava(host);
        host.throwOnTell = new IllegalStateException();
        host.throwOnSize = new IllegalStateException();
        assertArrayEquals(new long[] {-1, 0}, SonelleCore.tell(source));
        assertArrayEquals(new long[] {-1, 0}, SonelleCore.size(source));
        assertEquals(0, SonelleCore.sizeCallback(source));
    }

    @Test
    void aThrowingCloseStillForgetsTheSize() {
        openJava(host);
        SonelleCore.size(source);
        host.throwOnClose = new IllegalStateException("close failed");
        SonelleCore.close(source);
        assertEquals(1, host.closes);
        SonelleCore.size(source);
        assertEquals(2, host.sizes);
    }

    @Test
    void aNullObjectOrAnObjectWithoutTheMethodsCannotOpen() {
        source = SonelleCore.javaSource(null);
        assertEquals(-1, SonelleCore.open(source));
        SonelleCore.destroy(source);
        source = SonelleCore.javaSource(new LacksSize());
        assertEquals(-1, SonelleCore.open(source));
    }

    @Test
    void noSourceMakesTheCallbackFail() {
        assertEquals(-1, SonelleCore.readCallback(0, 0, 8, null)[0]);
    }

    @Test
    void statusTextIsTheFourBytesMostSignificantFirst() {
        assertEquals("typ?", new String(SonelleCore.statusText(0x7479703F), StandardCharsets.ISO_8859_1));
        assertEquals("", new String(SonelleCore.statusText(0), StandardCharsets.ISO_8859_1));
        assertEquals("", new String(SonelleCore.statusText(0x00414243), StandardCharsets.ISO_8859_1));
        assertArrayEquals(new byte[] {(byte) 0xFF, (byte) 0xFF, (byte) 0xFF, (byte) 0xD9}, SonelleCore.statusText(-39));
    }

    @Test
    void fileSourceReadsSeeksAndCannotReopenOnceClosed(@TempDir Path dir) throws Exception {
        Path file = dir.resolve("data.bin");
        Files.write(file, DATA);
        source = SonelleCore.fileSource(file.toString().getBytes(StandardCharsets.UTF_8));
        assertEquals(0, SonelleCore.open(source));
        assertArrayEquals(new long[] {0, 3000}, SonelleCore.size(source));
        byte[] out = new byte[4096];
        assertArrayEquals(new long[] {0, 2000}, SonelleCore.readCallback(source, 1000, 4096, out));
        assertArrayEquals(Arrays.copyOfRange(DATA, 1000, 3000), Arrays.copyOf(out, 2000));
        assertArrayEquals(new long[] {0, 3000}, SonelleCore.tell(source));
        assertArrayEquals(new long[] {0, 0}, SonelleCore.read(source, out, 10));
        SonelleCore.close(source);
        assertEquals(-1, SonelleCore.open(source));
        assertArrayEquals(new long[] {0, 0}, SonelleCore.size(source));
    }

    @Test
    void aPlatformThreadIsAttachedForTheReadAndDetachedAfter() {
        ChildJvm.Result result = ChildJvm.run(PlatformThreadRead.class, 60);
        assertEquals(0, result.exitCode(), result.explain());
        // Tell and size on the attached thread, then the read that delivered data.
        assertTrue(result.stderr().contains("DettachCurrentThread called\nDettachCurrentThread called\n"
                                            + "DetachCurrentThread called\n"), result.explain());
    }

    /** Child-JVM scenario: the read callback on a native thread, 100 bytes at 50. */
    public static final class PlatformThreadRead {
        public static void main(String[] args) {
            CountingDS host = new CountingDS(DATA);
            long source = SonelleCore.javaSource(host);
            if (SonelleCore.open(source) != 0) System.exit(3);
            long[] r = SonelleCore.readCallbackOnNativeThread(source, 50, 100);
            if (r[0] != 0 || r[1] != 100 || r[2] != 0) System.exit(4);
            if (host.reads != 1 || host.seeks != 1) System.exit(5);
            SonelleCore.destroy(source);
        }
    }

    @Test
    void destroyingAnOpenFileSourceClosesItsFile(@TempDir Path dir) throws Exception {
        Path file = dir.resolve("open.bin");
        Files.write(file, DATA);
        long before = openDescriptors();
        long open = SonelleCore.fileSource(file.toString().getBytes(StandardCharsets.UTF_8));
        assertEquals(0, SonelleCore.open(open));
        assertEquals(before + 1, openDescriptors());
        SonelleCore.destroy(open);
        assertEquals(before, openDescriptors());
    }

    static long openDescriptors() throws Exception {
        try (var entries = Files.list(Path.of("/proc/self/fd"))) {
            return entries.count();
        }
    }

    @Test
    void fileSourceLogsItsFailuresOnStandardOutput() {
        ChildJvm.Result result = ChildJvm.run(FileSourceFailures.class, 60);
        assertEquals(0, result.exitCode(), result.explain());
        assertTrue(result.stdout().contains("file open failed for /nonexistent/x.wav\n"), result.explain());
        assertTrue(result.stdout().contains("file open failed for \n"), result.explain());
        assertTrue(result.stdout().contains("file path too long for FileDataSource (more than 255 bytes)\n"),
                   result.stdout());
    }

    /** Child-JVM scenario: a missing file, a closed source opened again, a 256-byte path. */
    public static final class FileSourceFailures {
        public static void main(String[] args) throws Exception {
            long missing = SonelleCore.fileSource("/nonexistent/x.wav".getBytes(StandardCharsets.UTF_8));
            check(SonelleCore.open(missing) == -1);
            SonelleCore.destroy(missing);
            Path file = Files.createTempFile("ds", ".bin");
            long closed = SonelleCore.fileSource(file.toString().getBytes(StandardCharsets.UTF_8));
            check(SonelleCore.open(closed) == 0);
            SonelleCore.close(closed);
            System.out.flush();
            check(SonelleCore.open(closed) == -1);
            SonelleCore.destroy(closed);
            Files.delete(file);
            long tooLong = SonelleCore.fileSource(("/tmp/" + "x".repeat(251)).getBytes(StandardCharsets.UTF_8));
            check(SonelleCore.open(tooLong) == -1);
            SonelleCore.destroy(tooLong);
        }

        static void check(boolean condition) {
            if (!condition) System.exit(3);
        }
    }
}
