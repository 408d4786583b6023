package nativetest;

/** Pointer and key input for the video tests, through the desktop tests' xdotool runner. */
final class Xdo {
    private Xdo() {}

    static void click(int x, int y, int button) {
        Screen.xdotool("mousemove", String.valueOf(x), String.valueOf(y), "sleep", "0.05", "click", String.valueOf(button));
    }

    static void key(String name) {
        Screen.xdotool("key", name);
    }

    static void drag(int fromX, int fromY, int toX, int toY) {
        Screen.xdotool("mousemove", String.valueOf(fromX), String.valueOf(fromY), "sleep", "0.05", "mousedown", "1",
            "sleep", "0.1", "mousemove", String.valueOf((fromX + toX) / 2), String.valueOf(toY),
            "sleep", "0.1", "mousemove", String.valueOf(toX), String.valueOf(toY),
            "sleep", "0.1", "mouseup", "1");
    }
}
