import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.objectweb.asm.ClassReader;
import org.objectweb.asm.ClassWriter;
import org.objectweb.asm.commons.ClassRemapper;
import org.objectweb.asm.commons.Remapper;

/**
 * Copies a class tree, renaming every method written as "obf$name" to "name", in
 * declarations, call sites and method handles alike. This gives classes the shape the
 * host contract names and Java source cannot declare, such as two methods a()J and a()V.
 */
public final class MethodRenamer {
    static final String MARK = "obf$";

    static final Remapper REMAPPER = new Remapper() {
        @Override
        public String mapMethodName(String owner, String name, String descriptor) {
            return name.startsWith(MARK) ? name.substring(MARK.length()) : name;
        }
    };

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.err.println("usage: MethodRenamer <classes-in> <classes-out>");
            System.exit(2);
        }
        Path in = Path.of(args[0]);
        Path out = Path.of(args[1]);
        List<Path> files;
        try (Stream<Path> walk = Files.walk(in)) {
            files = walk.filter(Files::isRegularFile).collect(Collectors.toList());
        }
        for (Path file : files) {
            Path target = out.resolve(in.relativize(file));
            Files.createDirectories(target.getParent());
            if (file.toString().endsWith(".class")) {
                Files.write(target, rename(Files.readAllBytes(file)));
            } else {
                Files.copy(file, target);
            }
        }
    }

    static byte[] rename(byte[] classFile) {
        ClassReader reader = new ClassReader(classFile);
        ClassWriter writer = new ClassWriter(0);
        reader.accept(new ClassRemapper(writer, REMAPPER), 0);
        return writer.toByteArray();
    }
}
