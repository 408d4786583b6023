package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.CDImportListener;
import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The import export with listeners that throw, lie or block: the job's own result and
 * files, or the listener's exception back in Java; never a crash, a hang or a JNI misuse
 * (the run's -Xcheck:jni fails on any call made with an exception pending).
 */
class HostileImportTest {
    @TempDir static Path dir;
    static Path first, second;

    @BeforeAll
    static void media() throws Exception {
        first = Media.tone(dir, "01 one.aiff", 44100, 2, 1.0, "pcm_s16be");
        second = Media.tone(dir, "02 two.aiff", 44100, 2, 1.0, "pcm_s16be");
    }

    enum Fault { NONE, PROGRESS_THROWS, ERROR_THROWS, CANCEL_THROWS, PROGRESS_BLOCKS, CANCEL_FLICKERS }

    static final class HostileListener extends CDImportListener {
        final Fault fault;
        final AtomicInteger calls = new AtomicInteger();
        boolean blocked;

        HostileListener(Fault fault) {
            this.fault = fault;
        }

        @Override
        public void handleProgress(int status, int track, int trackPercent, int totalPercent) {
            calls.incrementAndGet();
            if (fault == Fault.PROGRESS_THROWS) throw new IllegalStateException("progress broke");
            if (fault == Fault.PROGRESS_BLOCKS && !blocked) {
                blocked = true;
                try {
                    Thread.sleep(2000);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }

        @Override
        public void handleError(int zero, int status) {
            calls.incrementAndGet();
            if (fault == Fault.ERROR_THROWS) throw new IllegalStateException("error notice broke");
        }

        @Override
        public boolean wasCancelled() {
            if (fault == Fault.CANCEL_THROWS) throw new IllegalStateException("cancel query broke");
            // True and false in turn: the first true cancels, whatever comes later.
            return fault == Fault.CANCEL_FLICKERS && calls.incrementAndGet() % 2 == 0;
        }
    }

    /** "returns R, files N" or "throws <message>, files N" (N: files in the destination). */
    static String runJob(Object listener, Path out) throws Exception {
        String[] names = {first.toString(), second.toString()};
        String outcome;
        try {
            outcome = "returns " + MacCDImportJob.xy1(listener, names, new CDImportTrackInfo[0], 12,
                                                      out.toString());
        } catch (IllegalStateException e) {
            outcome = "throws " + e.getMessage();
        }
        try (var files = Files.list(out)) {
            return outcome + ", files " + files.count();
        }
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "NONE            | returns 0, files 2",
        // A listener's exception is cleared inside the job, which goes on (a throwing
        // cancel query is no cancel); none comes back to Java.
        "PROGRESS_THROWS | returns 0, files 2",
        "ERROR_THROWS    | returns 0, files 2",
        "CANCEL_THROWS   | returns 0, files 2",
        "PROGRESS_BLOCKS | returns 0, files 2",
        "CANCEL_FLICKERS | returns -8, files 0",
    })
    void aHostileListenerGivesAClearOutcome(Fault fault, String expected) throws Exception {
        Path out = Files.createDirectories(dir.resolve("out-" + fault));
        int refs = GlobalRefs.count();
        String outcome = assertTimeoutPreemptively(Duration.ofSeconds(60),
            () -> runJob(new HostileListener(fault), out));
        assertEquals(expected, outcome);
        assertTrue(GlobalRefs.settleTo(refs), "global references left behind");
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "object without the methods | returns 0, files 2",
        "null                       | returns -5, files 0",
    })
    void aListenerOfAnotherKind(String kind, String expected) throws Exception {
        Path out = Files.createDirectories(dir.resolve("other-" + kind.hashCode()));
        Object listener = kind.equals("null") ? null : new Object();
        assertEquals(expected, assertTimeoutPreemptively(Duration.ofSeconds(60), () -> runJob(listener, out)));
    }

    static CDImportTrackInfo info(int index, String text) {
        return new CDImportTrackInfo(index, text, text, text, text);
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "more infos than files | returns 0, files 2",
        "infos with null texts and a negative index | returns 0, files 2",
    })
    void trackInfosThatDoNotFit(String kind, String expected) throws Exception {
        Path out = Files.createDirectories(dir.resolve("infos-" + kind.hashCode()));
        CDImportTrackInfo[] infos = kind.startsWith("more")
            ? new CDImportTrackInfo[] {info(1, "a"), info(2, "b"), info(3, "c")}
            : new CDImportTrackInfo[] {info(1, null), info(-7, null)};
        String[] names = {first.toString(), second.toString()};
        int result = assertTimeoutPreemptively(Duration.ofSeconds(60),
            () -> MacCDImportJob.xy1(new CDImportListener(), names, infos, 12, out.toString()));
        try (var files = Files.list(out)) {
            assertEquals(expected, "returns " + result + ", files " + files.count());
        }
    }
}
