package nativetest;

import java.lang.ref.WeakReference;

/** Whether objects become unreachable once native code has let go of them. */
final class Collected {
    private Collected() {}

    static boolean eventually(WeakReference<?> first, WeakReference<?> second)
        throws InterruptedException {
        return eventually(java.util.List.of(first, second));
    }

    static boolean eventually(java.util.List<? extends WeakReference<?>> refs) throws InterruptedException {
        for (int attempt = 0; attempt < 20; attempt++) {
            System.gc();
            if (refs.stream().allMatch(r -> r.get() == null)) return true;
            Thread.sleep(50);
        }
        return false;
    }
}
