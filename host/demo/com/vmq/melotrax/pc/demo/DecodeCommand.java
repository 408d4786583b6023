package com.vmq.melotrax.pc.demo;

import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.x.FileDS;
import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.List;

/** ./dev run decode FILE OUT.wav: any supported audio file through the JNI decoder. */
final class DecodeCommand implements DemoCommand {
    @Override
    public String name() {
        return "decode";
    }

    @Override
    public String usage() {
        return "FILE OUT.wav   decode an audio file to 16-bit PCM WAV through libSonelle";
    }

    @Override
    public int run(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: ./dev run decode FILE OUT.wav");
            return 2;
        }
        int[] format = probe(args[0]);
        MacDecoderProxy decoder = new MacDecoderProxy();
        long handle = decoder.doAlloc(new FileDS(args[0]));
        long bytes = 0;
        try (RandomAccessFile out = new RandomAccessFile(args[1], "rw")) {
            out.setLength(0);
            out.write(new byte[44]);
            byte[] block = new byte[32768];
            for (int n; (n = decoder.xy1(handle, block)) != -1; bytes += n) out.write(block, 0, n);
            out.seek(0);
            out.write(header(format[0], format[1], bytes));
        } finally {
            decoder.xy2(handle, true);
            decoder.doDealloc(handle);
        }
        int channels = format[1];
        System.out.printf("%s: %d Hz, %d channel(s), 16-bit PCM, %d frames -> %s%n", args[0], format[0], channels,
                          bytes / (2L * channels), args[1]);
        return 0;
    }

    /**
     * The source's rate and channel count, which the decoder keeps but does not report:
     * asked of ffprobe, as the host would know them from its own tags.
     */
    static int[] probe(String file) throws IOException, InterruptedException {
        Process p = new ProcessBuilder(List.of("ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
            "stream=sample_rate,channels", "-of", "csv=p=0", file)).redirectErrorStream(true).start();
        String out = new String(p.getInputStream().readAllBytes()).trim();
        if (p.waitFor() != 0 || !out.matches("\\d+,\\d+")) throw new IOException("not an audio file: " + file + " " + out);
        String[] parts = out.split(",");
        return new int[] {Integer.parseInt(parts[0]), Integer.parseInt(parts[1])};
    }

    static byte[] header(int rate, int channels, long bytes) {
        ByteBuffer b = ByteBuffer.allocate(44).order(ByteOrder.LITTLE_ENDIAN);
        b.put("RIFF".getBytes()).putInt((int) (36 + bytes)).put("WAVE".getBytes());
        b.put("fmt ".getBytes()).putInt(16).putShort((short) 1).putShort((short) channels).putInt(rate)
            .putInt(rate * channels * 2).putShort((short) (channels * 2)).putShort((short) 16);
        b.put("data".getBytes()).putInt((int) bytes);
        return b.array();
    }
}
