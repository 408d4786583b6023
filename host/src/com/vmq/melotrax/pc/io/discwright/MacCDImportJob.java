package com.vmq.melotrax.pc.io.discwright;

/**
 * Imports ripped CD tracks: encodes each file into the destination folder, one after
 * another, inside the call. The listener hears progress and the outcome and is asked
 * after every chunk whether the user cancelled.
 */
public final class MacCDImportJob {
    /** AIFF, 16-bit big-endian PCM. */
    public static final int FORMAT_AIFF = 12;
    /** Raw AAC in ADTS frames at 64, 128 and 192 kbit/s. */
    public static final int FORMAT_ADTS_64 = 51, FORMAT_ADTS_128 = 52, FORMAT_ADTS_192 = 53;
    /** AAC in an MPEG-4 file at 64, 128 and 192 kbit/s. */
    public static final int FORMAT_MP4_64 = 75, FORMAT_MP4_128 = 76, FORMAT_MP4_192 = 77;

    static {
        System.loadLibrary("Ripwell");
    }

    private MacCDImportJob() {}

    /**
     * Runs the job; returns 0 when every track was encoded, -8 when cancelled, -4 for an
     * unsupported format code, else the failing track's error.
     */
    public static int importTracks(CDImportListener listener, String[] fileNames,
                                   CDImportTrackInfo[] trackInfos, int formatCode, String destFolder) {
        return xy1(listener, fileNames, trackInfos, formatCode, destFolder);
    }

    /** The entry itself: any listener object with handleProgress, handleError and wasCancelled. */
    public static native int xy1(Object listener, String[] fileNames, CDImportTrackInfo[] trackInfos,
                          int formatCode, String destFolder);
}
