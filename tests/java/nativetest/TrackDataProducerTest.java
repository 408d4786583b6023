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

    @Test
    void theReadBufferGrowsOnlyForLongerRequestsAndBytesArriveInOrder() {
        byte[] data = BurnScenario.pcm(9, 40_000);
        ScriptedDS source = new ScriptedDS(data);
        Recorder controller = new Recorder();
        int[] results = new int[3];
        byte[] out = ProducerProbe.produce(controller, source, 100, new int[] {4704, 2352, 9408}, results);
        assertArrayEquals(new int[] {4704, 2352, 9408}, results);
        assertArrayEquals(slice(data, 0, 4704), slice(out, 0, 4704));
        // The reused 4,704-byte buffer took 4,704 bytes from the source; 2,352 fit the request.
        assertArrayEquals(slice(data, 4704, 2352), slice(out, 4704, 2352));
        assertArrayEquals(slice(data, 9408, 9408), slice(out, 7056, 9408));
        // What reaches the disc counts: never more than the request.
        assertEquals(List.of(4704, 4704 + 2352, 4704 + 2352 + 9408), controller.delivered);
        assertFalse(source.isClosed(), "teardown leaves the data source open");
    }

    @Test
    void shortAnswersAreZeroFilledAndReportedAsDelivered() {
        byte[] data = BurnScenario.pcm(10, 20_000);
        Recorder controller = new Recorder();
        int[] results = new int[3];
        // 1,000 bytes; then 5,000 into the reused 9,408-byte buffer for a 2,352 request; then the end.
        byte[] out = ProducerProbe.produce(controller, new ScriptedDS(data, 1000, 5000, -1), 100,
            new int[] {9408, 2352, 4704}, results);
        assertArrayEquals(new int[] {9408, 2352, 4704}, results);
        assertArrayEquals(slice(data, 0, 1000), slice(out, 0, 1000));
        assertArrayEquals(new byte[9408 - 1000], slice(out, 1000, 9408 - 1000));
        assertArrayEquals(slice(data, 1000, 2352), slice(out, 9408, 2352), "at most the request reaches B");
        assertArrayEquals(new byte[4704], slice(out, 9408 + 2352, 4704), "the end of data is silence");
        assertEquals(List.of(1000, 1000 + 2352, 1000 + 2352), controller.delivered);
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
