package com.vmq.melotrax.pc.x;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.io.UncheckedIOException;

/** A data source over a local file. */
public class FileDS extends dS {
    private final RandomAccessFile file;

    public FileDS(String path) throws IOException {
        file = new RandomAccessFile(path, "r");
    }

    @Override
    public int a(byte[] buffer) {
        try {
            return file.read(buffer, 0, buffer.length);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @Override
    public long a(long position) {
        try {
            file.seek(position);
            return file.getFilePointer();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @Override
    public long a() {
        try {
            return file.getFilePointer();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @Override
    public long b() {
        try {
            return file.length();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @Override
    public void obf$a() {
        try {
            file.close();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
