package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.DynamicContainer;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;

/**
 * The hostile-page table: every row of BrowserHostileScenarios, each group in a child JVM
 * with a scratch $HOME. A row fails when its checks fail, when a log line it expects is not
 * on standard error exactly once, or when the JVM died before the row ended; a row that
 * cannot be measured in this environment (said why) is skipped.
 */
class BrowserHostileTest {
    record Group(ChildJvm.Result result, Map<String, String> rows) {}

    static Group runGroup(String group) {
        Path home;
        try {
            home = Files.createTempDirectory("hostile-home");
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        Map<String, String> environment = new HashMap<>();
        environment.put("HOME", home.toString());
        for (String xdg : List.of("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")) {
            environment.put(xdg, null);  // their defaults lie under $HOME
        }
        ChildJvm.Result result;
        try {
            result = ChildJvm.run(environment, BrowserScenario.class, 600, "hostile", group);
        } finally {
            deleteTree(home);
        }
        System.out.println(result.stdout().lines().filter(l -> l.startsWith("TABLE ")).reduce("", (a, b) -> a + b + "\n"));
        Map<String, String> rows = new HashMap<>();
        for (String line : result.stdout().lines().toList()) {
            if (!line.startsWith("ROW ")) continue;
            for (String name : BrowserHostileScenarios.GROUPS.get(group)) {
                if (line.startsWith("ROW " + name + " ")) rows.put(name, line.substring(5 + name.length()));
            }
        }
        for (String line : result.stdout().lines().filter(l -> l.startsWith("LOG ")).toList()) {
            String[] rowAndLine = line.substring(4).split("\t", 2);
            long seen = result.stderr().lines().filter(l -> l.endsWith("] " + rowAndLine[1])).count();
            if (seen != 1 && "PASS".equals(rows.get(rowAndLine[0]))) {
                rows.put(rowAndLine[0], "FAIL the log line \"" + rowAndLine[1] + "\" appeared " + seen + " times");
            }
        }
        return new Group(result, rows);
    }

    static void deleteTree(Path root) {
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    static Supplier<Group> once(String group) {
        Group[] made = new Group[1];
        return () -> {
            if (made[0] == null) made[0] = runGroup(group);
            return made[0];
        };
    }

    static DynamicTest row(Supplier<Group> outcome, String row) {
        return DynamicTest.dynamicTest(row, () -> {
            Group g = outcome.get();
            String result = g.rows().get(row);
            if (result == null) {
                String err = g.result().stderr();
                fail("the JVM ended (status " + g.result().exitCode() + ") before this row:\n"
                     + err.substring(Math.max(0, err.length() - 4000)));
            }
            Assumptions.assumeFalse(result.startsWith("SKIP "), result);
            assertEquals("PASS", result, row);
        });
    }

    @TestFactory
    Stream<DynamicContainer> hostilePages() {
        List<DynamicContainer> groups = new ArrayList<>();
        BrowserHostileScenarios.GROUPS.forEach((group, rows) -> {
            Supplier<Group> outcome = once(group);
            List<DynamicTest> tests = new ArrayList<>();
            for (String name : rows) tests.add(row(outcome, name));
            tests.add(DynamicTest.dynamicTest("the JVM ended cleanly", () -> {
                ChildJvm.Result result = outcome.get().result();
                assertEquals(0, result.exitCode(), result.stderr());
                assertTrue(result.stdout().contains("SCENARIO DONE"), result.stdout());
            }));
            groups.add(DynamicContainer.dynamicContainer(group, tests));
        });
        return groups.stream();
    }
}
