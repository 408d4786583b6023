package com.vmq.melotrax.pc.decoders;

import com.vmq.melotrax.pc.x.dS;

/**
 * libSonelle's stream decoder: any audio stream a data source supplies, as 16-bit
 * signed little-endian interleaved PCM at the source's rate and channel count.
 * doAlloc, then xy1 until it returns -1, then xy2(handle, true) and doDealloc.
 */
public class MacDecoderProxy {
    static {
        System.loadLibrary("Sonelle");
    }

    /** Opens a decoder on the stream; its handle. Throws "DecoderAllocation failed". */
    public native long doAlloc(dS dataSource);

    /** Decodes the next block (at most 32768 bytes) into pcm; its length, -1 at the end. */
    public native int xy1(long handle, byte[] pcm);

    /** Closes the decoder; with true also the data source (its close is called once). */
    public native void xy2(long handle, boolean closeDataSource);

    /** Frees the decoder object; call xy2 first. */
    public native void doDealloc(long handle);
}
