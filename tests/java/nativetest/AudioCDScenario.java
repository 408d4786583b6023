package nativetest;

import com.vmq.melotrax.pc.mediaplayer.osx.MacAudioCDController;
import java.util.ArrayList;
import java.util.List;

/**
 * CD-controller scenarios for a child JVM, whose environment attaches the images
 * (MELOTRAX_AUDIO_CD_IMAGES is read by the platform layer). Prints one line per step:
 * what audioCDFound received, as "reference:escaped name", and each result.
 */
public final class AudioCDScenario {
    private AudioCDScenario() {}

    /** Records audioCDFound calls. */
    static final class Found implements MacAudioCDController.Listener {
        final List<String> calls = new ArrayList<>();

        @Override
        public void audioCDFound(int referenceNumber, String name) {
            calls.add(referenceNumber + ":" + escape(name));
        }

        String take() {
            String text = String.join(" ", calls);
            calls.clear();
            return text;
        }
    }

    /** A host object whose audioCDFound has another signature than the library's. */
    public static final class WrongSignature {
        int calls;

        public void audioCDFound(long referenceNumber, String name) {
            calls++;
        }
    }

    /** The name's UTF-16 code units: ASCII letters and digits as they are, others as \\uXXXX. */
    static String escape(String name) {
        StringBuilder out = new StringBuilder();
        for (char c : name.toCharArray()) {
            if (c < 0x80 && Character.isLetterOrDigit(c)) out.append(c);
            else out.append(String.format("\\u%04X", (int) c));
        }
        return out.toString();
    }

    public static void main(String[] args) {
        switch (args[0]) {
            case "cycle" -> cycle();
            case "eject" -> ejectThenPoll();
            case "lacking" -> lacking();
            case "throwing" -> throwing();
            case "closing" -> closing();
            case "releasing" -> releasing();
            default -> throw new IllegalArgumentException(args[0]);
        }
    }

    /** Poll twice, eject, poll again, release; the global references left over. */
    static void cycle() {
        int before = GlobalRefs.count();
        Found found = new Found();
        MacAudioCDController controller = new MacAudioCDController(found);
        System.out.println("poll " + controller.findAudioCDs() + " " + found.take());
        System.out.println("poll " + controller.findAudioCDs() + " " + found.take());
        System.out.println("eject " + controller.ejectAudioCDs() + " " + found.take());
        System.out.println("poll " + controller.findAudioCDs() + " " + found.take());
        controller.close();
        System.out.println("refs " + (GlobalRefs.count() - before));
    }

    static void ejectThenPoll() {
        Found found = new Found();
        try (MacAudioCDController controller = new MacAudioCDController(found)) {
            System.out.println("eject " + controller.ejectAudioCDs());
            System.out.println("poll " + controller.findAudioCDs() + " " + found.take());
        }
    }

    /** The first controller's caller lacks audioCDFound; the next controller looks again. */
    static void lacking() {
        WrongSignature wrong = new WrongSignature();
        Throwable[] raised = new Throwable[1];
        long handle = CDControllerHooks.acquireWith(wrong, raised);
        System.out.println("raised " + (raised[0] == null ? "nothing" : raised[0].getClass().getName()));
        System.out.println("handle " + (handle != 0));
        System.out.println("poll " + CDControllerHooks.pollWith(wrong, handle) + " calls " + wrong.calls);
        CDControllerHooks.releaseWith(wrong, handle);
        Found found = new Found();
        try (MacAudioCDController controller = new MacAudioCDController(found)) {
            System.out.println("poll " + controller.findAudioCDs() + " " + found.take());
        }
    }

    /** A listener that throws at the first audio CD. */
    static void throwing() {
        List<String> calls = new ArrayList<>();
        try (MacAudioCDController controller = new MacAudioCDController((reference, name) -> {
                 calls.add(name);
                 throw new IllegalStateException("host refused " + name);
             })) {
            try {
                controller.findAudioCDs();
                System.out.println("no exception");
            } catch (IllegalStateException e) {
                System.out.println("threw " + escape(e.getMessage()) + " after " + calls.size());
            }
            System.out.println("eject " + controller.ejectAudioCDs() + " calls " + calls.size());
        }
    }

    /** A listener that closes its controller at the first audio CD; the poll goes on. */
    static void closing() {
        int before = GlobalRefs.count();
        List<String> calls = new ArrayList<>();
        MacAudioCDController[] controller = new MacAudioCDController[1];
        controller[0] = new MacAudioCDController((reference, name) -> {
            calls.add(escape(name));
            controller[0].close();
        });
        System.out.println("poll " + controller[0].findAudioCDs() + " " + calls);
        try {
            controller[0].findAudioCDs();
        } catch (IllegalStateException e) {
            System.out.println("then " + e.getMessage());
        }
        System.out.println("refs " + (GlobalRefs.count() - before));
    }

    /** The same through the bare exports, with no Java guard: released inside the poll. */
    static void releasing() {
        int before = GlobalRefs.count();
        Object[] caller = new Object[1];
        long[] handle = new long[1];
        List<String> calls = new ArrayList<>();
        caller[0] = new Object() {
            @SuppressWarnings("unused")
            public void audioCDFound(int reference, String name) {
                calls.add(escape(name));
                if (calls.size() == 1) CDControllerHooks.releaseWith(caller[0], handle[0]);
            }
        };
        handle[0] = CDControllerHooks.acquireWith(caller[0], new Throwable[1]);
        System.out.println("poll " + CDControllerHooks.pollWith(caller[0], handle[0]) + " " + calls);
        System.out.println("again " + CDControllerHooks.pollWith(caller[0], handle[0]) + " " + calls.size());
        System.out.println("refs " + (GlobalRefs.count() - before));
    }
}
