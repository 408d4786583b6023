import com.vmq.melotrax.pc.io.discwright.Discwright;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * Run from an unpacked package with only its jar on the class path: loads the five
 * libraries by name, calls into one of them, and prints where each was mapped from.
 */
public final class InstallCheck {
    static final List<String> LIBRARIES = List.of("Sonelle", "Ripwell", "Discwright", "Cinelet", "Pagelet");

    public static void main(String[] args) throws Exception {
        for (String name : LIBRARIES) System.loadLibrary(name);
        // The image recorder named in the environment is the one device.
        System.out.println("devices " + Discwright.deviceCount());
        List<String> maps = Files.readAllLines(Path.of("/proc/self/maps"));
        for (String name : LIBRARIES) {
            String file = "/" + System.mapLibraryName(name);
            String mapped = maps.stream().filter(line -> line.endsWith(file))
                .map(line -> line.substring(line.indexOf('/'))).findFirst().orElse("(not mapped)");
            System.out.println("mapped " + mapped);
        }
    }

    private InstallCheck() {}
}
