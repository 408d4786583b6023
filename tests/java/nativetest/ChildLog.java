package nativetest;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;

/**
 * For a scenario in a child JVM: waits until its own native log (fd 2, which only the
 * parent reads) holds a line, so the scenario goes on when something has happened, not
 * after a guess at how long it takes. The parent, ChildJvm, answers on standard input.
 */
public final class ChildLog {
    /** What starts a request on standard output; ChildJvm keeps such lines out of the result. */
    static final String MARK = "\u0001await-log ";

    private static final Map<String, Integer> asked = new HashMap<>();
    private static BufferedReader answers;

    private ChildLog() {}

    /** Waits for one more log line matching the regex (multi-line mode) than the last call for it awaited. */
    public static synchronized void await(String regex) {
        int count = asked.merge(regex, 1, Integer::sum);
        System.out.println(MARK + count + " " + regex);
        System.out.flush();
        try {
            if (answers == null) answers = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
            if (answers.readLine() == null) throw new AssertionError("no answer from the parent for " + regex);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
