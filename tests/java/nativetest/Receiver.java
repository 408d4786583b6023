package nativetest;

import java.util.ArrayList;
import java.util.List;

/** Records the (ILjava/lang/String;)V messages it receives and the thread of each. */
public class Receiver {
    public record Message(int number, String content, String thread, boolean knownToJava) {}

    final List<Message> messages = new ArrayList<>();
    final List<Thread> javaThreads;

    Receiver() {
        javaThreads = List.copyOf(Thread.getAllStackTraces().keySet());
    }

    public synchronized void receive(int number, String content) {
        Thread current = Thread.currentThread();
        messages.add(new Message(number, content, current.getName(), javaThreads.contains(current)));
    }

    synchronized List<Message> messages() {
        return List.copyOf(messages);
    }
}
