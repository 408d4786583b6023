package nativetest;

import com.vmq.melotrax.pc.io.discwright.CDImportTrackInfo;
import com.vmq.melotrax.pc.io.discwright.MacCDImportJob;
import java.util.Arrays;

/**
 * A child JVM's import job: ImportScenario MODE CODE DEST FILE...; MODE is "plain",
 * "nullName" (a null after the files), "nullInfos", "nullListener", "nullDest" or
 * "bareListener" (an object without the listener's methods). Prints the result.
 */
public final class ImportScenario {
    public static void main(String[] args) {
        String mode = args[0];
        int code = Integer.parseInt(args[1]);
        String dest = args[2];
        String[] files = Arrays.copyOfRange(args, 3, args.length);
        if (mode.equals("nullName")) files = Arrays.copyOf(files, files.length + 1);
        RecordingListener listener = new RecordingListener();
        CDImportTrackInfo[] infos = mode.equals("nullInfos") ? null : new CDImportTrackInfo[0];
        Object target = switch (mode) {
            case "nullListener" -> null;
            case "bareListener" -> new Object();
            default -> listener;
        };
        int result = MacCDImportJob.xy1(target, files, infos, code, mode.equals("nullDest") ? null : dest);
        System.out.println("calls " + listener.listenerCalls());
        System.out.println("result " + result);
    }
}
