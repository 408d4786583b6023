package nativetest;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** Input through xdotool on the display the tests run on. */
final class Xdo {
    private Xdo() {}

    static void run(String... args) {
        List<String> command = new ArrayList<>(List.of("xdotool"));
        command.addAll(List.of(args));
        try {
            Process process = new ProcessBuilder(command).inheritIO().start();
            if (!process.waitFor(10, TimeUnit.SECONDS) || process.exitValue() != 0) {
                throw new AssertionError("xdotool " + String.join(" ", args) + " failed");
            }
        } catch (IOException e) {
            throw new AssertionError(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError(e);
        }
    }

    static void click(int x, int y, int button) {
        run("mousemove", String.valueOf(x), String.valueOf(y), "sleep", "0.05", "click", String.valueOf(button));
    }

    static void key(String name) {
        run("key", name);
    }

    static void drag(int fromX, int fromY, int toX, int toY) {
        run("mousemove", String.valueOf(fromX), String.valueOf(fromY), "sleep", "0.05", "mousedown", "1",
            "sleep", "0.1", "mousemove", String.valueOf((fromX + toX) / 2), String.valueOf(toY),
            "sleep", "0.1", "mousemove", String.valueOf(toX), String.valueOf(toY),
            "sleep", "0.1", "mouseup", "1");
    }
}
