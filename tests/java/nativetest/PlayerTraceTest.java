package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.player.MacPlayerProxy;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.file.Path;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The player's trace lines, and a JVM that ends by itself after playing. */
class PlayerTraceTest {
    @TempDir static Path dir;

    /** Child JVM: a failing createPlayer, then pause, play to the end, seek, release. */
    public static void main(String[] args) throws Exception {
        MacPlayerProxy proxy = new MacPlayerProxy();
        System.out.println("noise handle=" + proxy.createPlayer(new BytesDS(new byte[5000])));
        CountDownLatch ended = new CountDownLatch(1);
        proxy.setEndOfMediaListener((player, status, text) -> ended.countDown());
        long handle = proxy.createPlayer(new FileDS(args[0]));
        try {
            proxy.pause(handle);
        } catch (Exception e) {
            System.out.println("pause: " + e.getMessage());
        }
        proxy.play(handle);
        System.out.println("ended=" + ended.await(60, TimeUnit.SECONDS));
        proxy.setPlayTime(handle, 500);
        proxy.dealloc(handle);

        // Another, released from inside its own end-of-media call.
        MacPlayerProxy second = new MacPlayerProxy();
        CountDownLatch released = new CountDownLatch(1);
        long[] secondHandle = new long[1];
        second.setEndOfMediaListener((player, status, text) -> {
            player.dealloc(secondHandle[0]);
            released.countDown();
        });
        secondHandle[0] = second.createPlayer(new FileDS(args[0]));
        second.play(secondHandle[0]);
        System.out.println("released=" + released.await(60, TimeUnit.SECONDS));
        // No System.exit: the JVM must find no thread left attached.
    }

    @Test
    void thePlayersStepsAreTracedAndTheJvmEndsCleanly() {
        Path sine = Sound.sine(dir, "sine.wav", 1000, 0.3);
        ChildJvm.Result result = ChildJvm.run(PlayerTraceTest.class, 30, sine.toString());
        assertEquals(0, result.exitCode(), result.explain());
        assertTrue(result.stdout().contains("noise handle=0"), result.explain());
        assertTrue(result.stdout().contains("pause: MacPlayerProxy_pause failed with err=-1"));
        assertTrue(result.stdout().contains("ended=true"));
        assertTrue(result.stdout().contains("released=true"));
        String[] expected = {
            "AudioFileOpenWithCallbacks(1) failed with err=",
            "player src format lpcm 16 bits/channel, 2 bytes/packet, 1 frames/packet, 2 bytes/frame,"
                + " sampleRate=44100 Hz, formatFlags=12\n",
            "mFileFormat.mSampleRate=44100\n", "mFileFormat.mChannelsPerFrame=1\n",
            "mFileFormat.mReserved=0\n", "MacPlayer::MakeGraph() - START\n",
            "MacPlayer::MakeGraph() - END\n", "MacPlayer::Pause() - START\n",
            "MacPlayer::Pause() - END, err=-1\n", "MacPlayer::Play() - START\n",
            "MacPlayer::PrepareFileAU() - START, inSampleTime=0.0\n",
            "MacPlayer::PrepareFileAU() - END\n", "MacPlayer::Play() - END, err=0\n",
            "ScheduledAudioFileRegionCompletionCallback() - START, result=0 (), threadId=",
            "ScheduledAudioFileRegionCompletionCallback() - END\n",
            "MacPlayer::SetPlayTime() - START, playTimeInMillis=500\n",
            "MacPlayer::Pause() - START\n", "MacPlayer::PrepareFileAU() - START, inSampleTime=22050.0\n",
            "MacPlayer::SetPlayTime() - END, mPauseSampleTime=22050.0\n",
            "MacPlayer::Close() - START\n", "MacPlayer::Close() - END\n"};
        int at = 0;
        for (String line : expected) {
            int found = result.stderr().indexOf(line, at);
            assertTrue(found >= 0, "missing in order: " + line + "\n" + result.explain());
            at = found + line.length();
        }
    }
}
