package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.io.discwright.BurnController;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.ky;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The producer's rules for its read buffer, short answers, the end of data and failures.
 * The track is declared 100 bytes long, so each notice's track percent is the running
 * count of bytes the Java side delivered.
 */
class TrackDataProducerTest {
    /** Answers with the scripted counts: n fills n bytes of the next data, -1 ends, -2 throws. */
    static final class ScriptedDS extends BytesDS {
        final byte[] data;
        final int[] script;
        int call;
        int position;

        ScriptedDS(byte[] data, int... script) {
            super(data);
            this.data = data;
            this.script = script;
        }

        @Override
        public int a(byte[] buffer) {
            int answer = script.length == 0 ? buffer.length : script[Math.min(call, script.length - 1)];
            call++;
            if (answer == -2) throw new IllegalStateException("read failed");
            if (answer < 0) return answer;
            int n = Math.min(answer, buffer.length);
            System.arraycopy(data, position, buffer, 0, n);
            position += n;
            return n;
        }
    }

    static class Recorder extends BurnController {
        final List<Integer> delivered = new ArrayList<>();

        Recorder() {
            super(List.<ky>of(), new BurnController.Listener() {
                @Override
                public void progress(int status, int track, int percentTrack, int percentTotal) {}

                @Override
                public void outcome(int status, int errorCode, String errorText) {}
            });
        }

        @Override
        public synchronized void handleProgress(int status, int track, int percentTrack, int percentTotal) {
            delivered.add(percentTrack);
        }
    }

    static byte[] slice(byte[] bytes, int from, int length) {
        return Arrays.copyOfRange(bytes, from, from + length);
    }

    /**
     * A host that fills its whole array each time: what a longer reused buffer took beyond
     * a request goes out first on the next request, so the track holds the host's bytes in
     * order. Columns: requests; reads the host sees.
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "9408 2352 2352 | 2",
        "4704 2352 9408 | 3",
        "9408 2352 2352 4704 9408 | 3",
    })
    void bytesBeyondARequestGoOutFirstOnTheNext(String requestList, int reads) {
        int[] requests = Arrays.stream(requestList.split(" ")).mapToInt(Integer::parseInt).toArray();
        int total = Arrays.stream(requests).sum();
        byte[] data = BurnScenario.pcm(9, 40_000);
        ScriptedDS source = new ScriptedDS(data);
        Recorder controller = new Recorder();
        int[] results = new int[requests.length];
        byte[] out = ProducerProbe.produce(controller, source, 100, requests, results);
        assertArrayEquals(requests, results);
        assertArrayEquals(slice(data, 0, total), out, "nothing dropped, nothing repeated");
        assertEquals(reads, source.call, "a request the kept bytes cover asks the host nothing");
        // What reached the recorder's buffer counts, never more than a request.
        List<Integer> expected = new ArrayList<>();
        int sum = 0;
        for (int request : requests) expected.add(sum += request);
        assertEquals(expected, controller.delivered);
        assertFalse(source.isClosed(), "teardown leaves the data source open");
    }

    @Test
    void shortAnswersAreZeroFilledAndReportedAsDelivered() {
        byte[] data = BurnScenario.pcm(10, 20_000);
        Recorder controller = new Recorder();
        int[] results = new int[3];
        // 1,000 bytes; then 5,000 into the reused 9,408-byte buffer for a 2,352 request (2,648
        // kept); then the 2,648 and the end of the data.
        byte[] out = ProducerProbe.produce(controller, new ScriptedDS(data, 1000, 5000, -1), 100,
            new int[] {9408, 2352, 4704}, results);
        assertArrayEquals(new int[] {9408, 2352, 4704}, results);
        assertArrayEquals(slice(data, 0, 1000), slice(out, 0, 1000));
        assertArrayEquals(new byte[9408 - 1000], slice(out, 1000, 9408 - 1000));
        assertArrayEquals(slice(data, 1000, 2352), slice(out, 9408, 2352), "at most the request reaches B");
        assertArrayEquals(slice(data, 1000 + 2352, 2648), slice(out, 9408 + 2352, 2648), "the kept bytes");
        assertArrayEquals(new byte[4704 - 2648], slice(out, 9408 + 2352 + 2648, 4704 - 2648),
            "the end of data is silence");
        assertEquals(List.of(1000, 1000 + 2352, 1000 + 5000), controller.delivered);
    }

    @Test
    void keptBytesSurviveAThrowingRead() {
        byte[] data = BurnScenario.pcm(12, 40_000);
        Recorder controller = new Recorder();
        int[] results = new int[4];
        // 9,408 then 5,000 of which 2,352 go out; the 4,704 request reads and throws; the next
        // 4,704 gets the 2,648 kept bytes and 2,056 of a new read.
        byte[] out = ProducerProbe.produce(controller, new ScriptedDS(data, 9408, 5000, -2, 9408), 100,
            new int[] {9408, 2352, 4704, 4704}, results);
        assertArrayEquals(new int[] {9408, 2352, 0, 4704}, results);
        assertArrayEquals(slice(data, 0, 9408 + 2352), slice(out, 0, 9408 + 2352));
        assertArrayEquals(slice(data, 9408 + 2352, 4704), slice(out, 9408 + 2352 + 4704, 4704));
        assertEquals(List.of(9408, 9408 + 2352, 9408 + 2352 + 4704), controller.delivered);
    }

    @Test
    void aThrowingReadProducesNothingAndReportsNothing() {
        Recorder controller = new Recorder();
        int[] results = new int[2];
        ProducerProbe.produce(controller, new ScriptedDS(new byte[10_000], -2, 4704), 100,
            new int[] {4704, 4704}, results);
        assertArrayEquals(new int[] {0, 4704}, results, "the exception was cleared for the next read");
        assertEquals(List.of(4704), controller.delivered);
    }

    @Test
    void anExceptionFromTheProgressNoticeIsClearedOnTheRecordersThread() {
        Recorder throwing = new Recorder() {
            @Override
            public synchronized void handleProgress(int status, int track, int percentTrack, int percentTotal) {
                super.handleProgress(status, track, percentTrack, percentTotal);
                throw new IllegalStateException("listener broke");
            }
        };
        byte[] data = BurnScenario.pcm(11, 10_000);
        int[] results = new int[2];
        // A pending exception would make the next read a JNI error, which -Xcheck:jni reports.
        byte[] out = ProducerProbe.produce(throwing, new ScriptedDS(data), 100, new int[] {2352, 2352}, results);
        assertArrayEquals(new int[] {2352, 2352}, results);
        assertArrayEquals(slice(data, 0, 4704), out);
        assertEquals(List.of(2352, 4704), throwing.delivered);
    }

    @Test
    void aDataSourceWithoutReadMakesNoProducer() {
        assertNull(ProducerProbe.produce(new Recorder(), new Object(), 100, new int[] {2352}, new int[1]));
    }

    @Test
    void theProducerWritesItsLogLines() {
        ChildJvm.Result result = ChildJvm.run(Map.of(), ProducerScenario.class, 60);
        String log = result.stderr();
        assertTrue(log.contains("TrackDataProducer.initWithDataSource(): trackIndex=0, dsObjRef="), log);
        assertTrue(log.contains("trackLengthInSeconds=0, trackLengthInBytes=100\n"), log);
        assertEquals(2, log.split("Allocating read buffer of size", -1).length - 1, log);
        assertTrue(log.contains("Allocating read buffer of size 4704 bytes\n"));
        assertTrue(log.contains("Allocating read buffer of size 9408 bytes\n"));
        assertTrue(log.contains("JavaDataSource read error: bufferLength=9408, address=7056\n"), log);
        assertTrue(log.contains("java.lang.IllegalStateException: read failed"));
        assertTrue(log.contains("TrackDataProducer::dealloc - CALLED"));
        assertTrue(log.matches("(?s).*Discwright/src/TrackDataProducer\\.cpp:\\d+: .*Assertion `dsMIdRead' failed\\..*"),
            log);
        assertEquals("alive", result.stdout().strip());
    }

    /** The log-line scenario, in a child JVM. */
    public static final class ProducerScenario {
        public static void main(String[] args) {
            ProducerProbe.produce(new Recorder(), new ScriptedDS(new byte[40_000], 4704, 2352, -2), 100,
                new int[] {4704, 2352, 9408}, new int[3]);
            ProducerProbe.produce(new Recorder(), new Object(), 100, new int[] {2352}, new int[1]);
            System.out.println("alive");
        }
    }
}
