package com.vmq.melotrax.pc.io.discwright;

import com.vmq.melotrax.pc.x.dS;
import com.vmq.melotrax.pc.x.ky;
import java.util.List;

/**
 * Describes one burn to libDiscwright and takes its notices. The native side calls the
 * methods below by name; handleProgress comes on the burn's own thread as well as on the
 * thread of the burn job.
 */
public class BurnController {
    /** Receives the notices; called on whichever thread the native side uses. */
    public interface Listener {
        /** status 1: track data delivered; status 2: the session is being closed. */
        void progress(int status, int trackIndex, int percentTrack, int percentTotal);

        /** Once per burn: 0 done, 2 cancelled, 4 layout failed, 5 failed (with the text). */
        void outcome(int status, int errorCode, String errorText);
    }

    private final List<ky> items;
    private final Listener listener;
    private volatile boolean cancelled;

    public BurnController(List<ky> items, Listener listener) {
        this.items = List.copyOf(items);
        this.listener = listener;
    }

    /** Asks the running burn to stop; it takes effect at its next poll. */
    public void cancel() {
        cancelled = true;
    }

    public int getBurnlistItemCount() {
        return items.size();
    }

    public dS openDataSource(int index) {
        return items.get(index).open();
    }

    public ky getBurnlistItem(int index) {
        return items.get(index);
    }

    public void handleProgress(int status, int trackIndex, int percentTrack, int percentTotal) {
        listener.progress(status, trackIndex, percentTrack, percentTotal);
    }

    public void handleError(int status, int errorCode, String errorText) {
        listener.outcome(status, errorCode, errorText);
    }

    public boolean wasCancelled() {
        return cancelled;
    }
}
