package nativetest;

import java.io.IOException;
import java.io.UncheckedIOException;

/** Starting the tools the tests use (ffmpeg, parec, xdotool, child JVMs). */
public final class Processes {
    private Processes() {}

    /**
     * Starts the process, and once more when the first start fails: on a loaded machine the
     * JDK's spawn helper now and then fails to start ("Failed to exec spawn helper"). A second
     * failure names the command and both causes.
     */
    public static Process start(ProcessBuilder builder) {
        try {
            return builder.start();
        } catch (IOException first) {
            System.err.println("could not start " + builder.command() + " (" + first.getMessage() + "), trying once more");
            try {
                return builder.start();
            } catch (IOException second) {
                second.addSuppressed(first);
                throw new UncheckedIOException("could not start " + builder.command() + ", twice: "
                                               + second.getMessage() + "; before that: " + first.getMessage(),
                                               second);
            }
        }
    }
}
