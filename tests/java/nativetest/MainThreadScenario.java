package nativetest;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/** For a child JVM: a callback that throws on the main thread, along one route. */
public final class MainThreadScenario {
    private MainThreadScenario() {}

    public static void main(String[] args) throws Exception {
        MainThreadProbe.Route route = MainThreadProbe.Route.valueOf(args[0]);
        for (int round = 1; round <= 2; round++) {
            CountDownLatch after = new CountDownLatch(1);
            int r = round;
            boolean queued = MainThreadProbe.call(route, () -> {
                throw new IllegalStateException("callback broke on " + route + " round " + r);
            }, after::countDown);
            System.out.println("round " + round + (queued && after.await(30, TimeUnit.SECONDS)
                ? ": the next call ran" : ": the next call did not run"));
        }
        System.exit(0);
    }
}
