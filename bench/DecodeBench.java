import com.vmq.melotrax.pc.decoders.MacDecoderProxy;
import com.vmq.melotrax.pc.x.FileDS;

/**
 * Decodes each file through the JNI decoder, once to warm up and then timed from
 * doAlloc to the final -1; prints "<file> <seconds> <pcm bytes>" per file.
 */
public class DecodeBench {
    public static void main(String[] args) throws Exception {
        MacDecoderProxy decoder = new MacDecoderProxy();
        byte[] block = new byte[32768];
        for (String file : args) {
            long bytes = 0;
            long start = 0;
            for (int run = 0; run < 2; run++) {
                FileDS source = new FileDS(file);
                start = System.nanoTime();
                long handle = decoder.doAlloc(source);
                bytes = 0;
                for (int n; (n = decoder.xy1(handle, block)) != -1; ) bytes += n;
                long end = System.nanoTime();
                decoder.xy2(handle, true);
                decoder.doDealloc(handle);
                start = end - start;
            }
            System.out.printf("%s %.4f %d%n", file, start / 1e9, bytes);
        }
    }
}
