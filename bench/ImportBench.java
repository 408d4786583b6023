import com.vmq.melotrax.pc.io.discwright.CDImportListener;
import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.io.File;

/**
 * Times one import job inside the JVM, from the call of the entry to its return, after a
 * warm-up job on the same file: ImportBench CODE SOURCE DEST-DIR. Prints "<seconds>".
 */
public final class ImportBench {
    public static void main(String[] args) {
        int code = Integer.parseInt(args[0]);
        String[] files = {args[1]};
        CDImportTrackInfo[] infos = {new CDImportTrackInfo(1, "Bench", "Bench", "Bench", "Bench")};
        new File(args[2]).mkdirs();
        run(code, files, infos, args[2]);
        long start = System.nanoTime();
        run(code, files, infos, args[2]);
        System.out.printf("%.3f%n", (System.nanoTime() - start) / 1e9);
    }

    static void run(int code, String[] files, CDImportTrackInfo[] infos, String dest) {
        int result = MacCDImportJob.xy1(new CDImportListener(), files, infos, code, dest);
        if (result != 0) throw new IllegalStateException("import failed with " + result);
    }
}
