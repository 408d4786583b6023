package nativetest;

import com.vmq.melotrax.pc.io.discwright.CDImportListener;
import java.util.ArrayList;
import java.util.List;
import java.util.function.IntPredicate;

/** Keeps every call in order; cancels when `cancelWhen` says so for a call of wasCancelled. */
class RecordingListener extends CDImportListener {
    final List<String> calls = new ArrayList<>();
    int currentTrack = -1;
    int cancelQueriesOfTrack;
    IntPredicate cancelOnTrack = track -> false;  // asked with the track being converted
    int cancelAfterQueries = 1;

    @Override
    public void handleProgress(int status, int track, int trackPercent, int totalPercent) {
        calls.add("progress " + status + " " + track + " " + trackPercent + " " + totalPercent);
        if (track != currentTrack) {
            currentTrack = track;
            cancelQueriesOfTrack = 0;
        }
    }

    @Override
    public void handleError(int zero, int status) {
        calls.add("error " + zero + " " + status);
    }

    @Override
    public boolean wasCancelled() {
        calls.add("cancelled?");
        cancelQueriesOfTrack++;
        return cancelOnTrack.test(currentTrack) && cancelQueriesOfTrack >= cancelAfterQueries;
    }

    List<String> listenerCalls() {
        return calls.stream().filter(c -> !c.equals("cancelled?")).toList();
    }
}
