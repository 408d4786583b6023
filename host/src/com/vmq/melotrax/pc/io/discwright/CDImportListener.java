package com.vmq.melotrax.pc.io.discwright;

/**
 * Hears an import job: progress per track, the job's outcome, and is asked whether to
 * stop. {@link #cancel()} may be called from any thread while the job runs.
 */
public class CDImportListener {
    private volatile boolean cancelled;

    /** status (0), track position, track percent, total percent (0, or 100 when the track is done). */
    public void handleProgress(int status, int track, int trackPercent, int totalPercent) {}

    /** 0 and the job status: 0 done, 7 cancelled, 2, 3 format problem, 4 bad track info, 6 failure. */
    public void handleError(int zero, int status) {}

    public boolean wasCancelled() {
        return cancelled;
    }

    public void cancel() {
        cancelled = true;
    }
}
