package com.vmq.melotrax.pc.x;

/**
 * The host's data source: a byte stream that the native libraries read, seek, tell,
 * size and close. The compiled class carries the short names the libraries look up:
 * read a([B)I, seek a(J)J, tell a()J, size b()J, close a()V. Java source cannot declare
 * both a()J and a()V, so close is written obf$a and renamed after javac.
 */
public abstract class dS {
    /** Reads into the array from the current position; the count read, or -1 at the end. */
    public abstract int a(byte[] buffer);

    /** Moves to the absolute byte position; returns the position reached. */
    public abstract long a(long position);

    /** The current byte position. */
    public abstract long a();

    /** The total length in bytes. */
    public abstract long b();

    /** Closes the stream (a()V in the compiled class). */
    public abstract void obf$a();
}
