package nativetest;

import java.io.File;

/** The videos tests/make-test-videos.sh made for this build (see there for what each shows). */
final class TestVideos {
    private TestVideos() {}

    static String path(String name) {
        String dir = System.getenv("MELOTRAX_TEST_VIDEOS");
        File file = new File(dir == null ? "." : dir, name);
        if (!file.isFile()) throw new AssertionError("missing test video " + file);
        return file.getAbsolutePath();
    }
}
