package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.lang.ref.WeakReference;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.Predicate;
import org.junit.jupiter.api.Test;

/** Threads made in C++ with no JVM attachment, and the Java thread of an export. */
class ThreadAttachmentTest {
    static final String RECEIVE = "(ILjava/lang/String;)V";

    @Test
    void getJNIEnvAttachesANativeThreadAndSaysSo() {
        // {size of the attached flag, status, flag}: libSonelle's flag is a 32-bit int.
        assertArrayEquals(new int[] {4, 0, 1}, HelpersSonelle.attachOnNativeThread());
        assertArrayEquals(new int[] {1, 0, 1}, HelpersDiscwright.attachOnNativeThread());
        assertArrayEquals(new int[] {1, 0, 1}, HelpersCinelet.attachOnNativeThread());
        assertArrayEquals(new int[] {1, 0, 1}, HelpersPagelet.attachOnNativeThread());
    }

    @Test
    void messageFromANativeThreadArrivesAndTheThreadIsDetachedAgain() {
        for (Sender sender : List.<Sender>of(HelpersDiscwright::sendMessage, HelpersCinelet::sendMessage)) {
            Receiver receiver = new Receiver();
            boolean attachedAfter = sender.send(receiver, true, 7, "hello \uD83C\uDFB5", true);
            assertFalse(attachedAfter);
            List<Receiver.Message> messages = receiver.messages();
            assertEquals(1, messages.size());
            assertEquals(7, messages.get(0).number());
            assertEquals("hello \uD83C\uDFB5", messages.get(0).content());
            assertFalse(messages.get(0).knownToJava(), "ran on a thread Java did not start");
            assertNotEquals(Thread.currentThread().getName(), messages.get(0).thread());
        }
    }

    @Test
    void messageOnAJavaThreadLeavesItAttached() {
        Receiver receiver = new Receiver();
        assertTrue(HelpersDiscwright.sendMessage(receiver, true, 3, null, false));
        List<Receiver.Message> messages = receiver.messages();
        assertEquals(1, messages.size());
        assertNull(messages.get(0).content(), "a missing content passes a null string");
        assertEquals(Thread.currentThread().getName(), messages.get(0).thread());
    }

    @Test
    void aMessageWhoseReceiverThrowsOnAnAttachedPlatformThreadIsDescribedOnceAndTheNextArrives() {
        for (Consumer<Object> sender : List.<Consumer<Object>>of(HelpersDiscwright::sendTwiceOnAttachedThread,
                                                                 HelpersCinelet::sendTwiceOnAttachedThread)) {
            Receiver receiver = new Receiver() {
                @Override
                public synchronized void receive(int number, String content) {
                    super.receive(number, content);
                    if (number == 1) throw new IllegalStateException("receiver broke");
                }
            };
            PrintStream err = System.err;
            ByteArrayOutputStream described = new ByteArrayOutputStream();
            System.setErr(new PrintStream(described, true, StandardCharsets.UTF_8));
            try {
                sender.accept(receiver);
            } finally {
                System.setErr(err);
            }
            assertEquals(List.of(1, 2), receiver.messages().stream().map(Receiver.Message::number).toList());
            String text = described.toString(StandardCharsets.UTF_8);
            assertEquals(1, text.split("receiver broke", -1).length - 1, text);
        }
    }

    @Test
    void nullTargetOrMethodCallsNothingButStillDetaches() {
        Receiver receiver = new Receiver();
        assertFalse(HelpersDiscwright.sendMessage(receiver, false, 1, "x", true));
        assertFalse(HelpersDiscwright.sendMessage(null, false, 1, "x", true));
        assertTrue(receiver.messages().isEmpty());
    }

    @Test
    void deleteGlobalRefOnANativeThreadReleasesTheObjectAndDetaches() {
        for (Predicate<Object> deleter :
             List.<Predicate<Object>>of(HelpersDiscwright::deleteGlobalRefOnNativeThread,
                                        HelpersSonelle::deleteGlobalRefOnNativeThread)) {
            Object object = new byte[1 << 20];
            WeakReference<Object> weak = new WeakReference<>(object);
            assertFalse(deleter.test(object), "thread detached again");
            object = null;
            for (int i = 0; i < 20 && weak.get() != null; i++) System.gc();
            assertNull(weak.get(), "the global reference no longer holds the object");
        }
    }

    @Test
    void methodLookupFindsExactSignaturesAndLeavesTheErrorPending() {
        Receiver receiver = new Receiver();
        assertTrue(HelpersDiscwright.hasMethod(receiver, "receive", RECEIVE));
        assertTrue(HelpersSonelle.hasMethod(receiver, "receive", RECEIVE));
        assertThrows(NoSuchMethodError.class, () -> HelpersDiscwright.hasMethod(receiver, "receive", "(I)V"));
        assertThrows(NoSuchMethodError.class, () -> HelpersSonelle.hasMethod(receiver, "missing", "()V"));
    }

    interface Sender {
        boolean send(Object target, boolean withMethod, int message, String content, boolean fromNativeThread);
    }
}
