package nativetest;

/** A data source object without the size method b()J. */
public class LacksSize {
    public int a(byte[] buffer) {
        return -1;
    }

    public long a(long position) {
        return position;
    }

    public long a() {
        return 0;
    }
}
