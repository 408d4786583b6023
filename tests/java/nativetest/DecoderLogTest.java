package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.FileDS;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The decoder's and the diagnostics' lines on standard error, read from a child JVM. */
class DecoderLogTest {
    @Test
    void decodingAndItsFailuresSayWhatHappened(@TempDir Path dir) {
        Path wav = Fixtures.make(dir, "tone.wav", "-c:a pcm_s16le", false, 1);
        ChildJvm.Result r = ChildJvm.run(Scenario.class, 60, wav.toString());
        assertEquals(0, r.exitCode(), r.explain());
        String err = r.stderr();
        for (String line : new String[] {
                 "Src format:  lpcm 16 bits/channel, 4 bytes/packet, 1 frames/packet, 4 bytes/frame, sampleRate=44100 Hz, formatFlags=12\n",
                 "mOutputFormat.mFormatFlags=12\n",
                 "Dest format: lpcm 16 bits/channel, 4 bytes/packet, 1 frames/packet, 4 bytes/frame, sampleRate=44100 Hz, formatFlags=12\n",
                 "decoder->Open() returned with err=0\n",
                 "EOF reached\n",
                 "pcm buffer too small\n",
                 "AudioFileOpenWithCallbacks() failed with err=typ? (1954115647)\n",
                 "decoder->Open() returned with err=1954115647\n",
                 // More channels than any recording: the file is refused as it opens.
                 "AudioFileOpenWithCallbacks() failed with err=fmt? (1718449215)\n",
                 "label .mp3 0 bits/channel, 0 bytes/packet, 1152 frames/packet, 0 bytes/frame, sampleRate=48000 Hz, formatFlags=0\n"}) {
            assertTrue(err.contains(line), "missing: " + line + "in:\n" + err);
        }
        assertTrue(err.matches("(?s).*Java_com_vmq_melotrax_pc_decoders_MacDecoderProxy_doAlloc, env=-?\\d+ dataSource=-?\\d+\n.*"), err);
    }

    /** Child-JVM scenario: a WAV to the end, a too-small array, a text file, 65,535 channels. */
    public static final class Scenario {
        public static void main(String[] args) throws Exception {
            MacDecoderProxy proxy = new MacDecoderProxy();
            long handle = proxy.doAlloc(new FileDS(args[0]));
            byte[] block = new byte[32768];
            while (proxy.xy1(handle, block) != -1) {}
            proxy.xy2(handle, true);
            proxy.doDealloc(handle);
            handle = proxy.doAlloc(new FileDS(args[0]));
            try {
                proxy.xy1(handle, new byte[1000]);
                System.exit(3);
            } catch (Exception expected) {
                proxy.xy2(handle, true);
                proxy.doDealloc(handle);
            }
            try {
                proxy.doAlloc(new BytesDS("plain text, no audio\n".repeat(100).getBytes()));
                System.exit(4);
            } catch (Exception expected) {
                if (!expected.getMessage().equals("DecoderAllocation failed")) System.exit(5);
            }
            try {
                proxy.doAlloc(new BytesDS(HostStreamTest.wideWav(65535)));
                System.exit(6);
            } catch (Exception expected) {
                if (!expected.getMessage().equals("DecoderAllocation failed")) System.exit(7);
            }
            SonelleCore.printFormat("label", 48000, 0x2E6D7033, 0, 0, 1152, 0, 2, 0);
        }
    }
}
