package com.vmq.melotrax.pc.x;

import java.io.IOException;

/**
 * An item of a burn list: one track's PCM (CD audio, 16-bit little-endian stereo at
 * 44,100 Hz) and how to open it. The native burner asks only for the length, ab()J.
 */
public class ky {
    /** Opens a fresh data source over the item's PCM. */
    public interface Opener {
        dS open() throws IOException;
    }

    private final String title;
    private final long pcmSizeInBytes;
    private final Opener opener;

    public ky(String title, long pcmSizeInBytes, Opener opener) {
        this.title = title;
        this.pcmSizeInBytes = pcmSizeInBytes;
        this.opener = opener;
    }

    /** The track's PCM length in bytes. */
    public long ab() {
        return pcmSizeInBytes;
    }

    public String title() {
        return title;
    }

    /** A new data source, or null when it cannot be opened. */
    public dS open() {
        try {
            return opener.open();
        } catch (IOException e) {
            return null;
        }
    }
}
