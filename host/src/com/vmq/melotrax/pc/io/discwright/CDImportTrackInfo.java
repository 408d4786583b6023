package com.vmq.melotrax.pc.io.discwright;

/** The metadata of one track of an import job; any value may be null. */
public class CDImportTrackInfo {
    private final int index;
    private final String title, artist, album, genre;
    private String filename, coverMimeType, gnTagId, gnExtendedDataId;
    private byte[] coverBytes, id3Header;

    public CDImportTrackInfo(int index, String title, String artist, String album, String genre) {
        this.index = index;
        this.title = title;
        this.artist = artist;
        this.album = album;
        this.genre = genre;
    }

    /** The destination path to use instead of a default name in the destination folder. */
    public CDImportTrackInfo withFilename(String filename) {
        this.filename = filename;
        return this;
    }

    public CDImportTrackInfo withCover(byte[] bytes, String mimeType) {
        this.coverBytes = bytes;
        this.coverMimeType = mimeType;
        return this;
    }

    public CDImportTrackInfo withIds(String tagId, String extendedDataId) {
        this.gnTagId = tagId;
        this.gnExtendedDataId = extendedDataId;
        return this;
    }

    /** A complete ID3v2 tag that ADTS outputs get in front. */
    public CDImportTrackInfo withID3Header(byte[] header) {
        this.id3Header = header;
        return this;
    }

    public int getIndex() { return index; }
    public String getArtist() { return artist; }
    public String getTitle() { return title; }
    public String getAlbum() { return album; }
    public String getGenre() { return genre; }
    public String getFilename() { return filename; }
    public byte[] getCoverBytes() { return coverBytes; }
    public String getCoverMimeType() { return coverMimeType; }
    public String getGnTagId() { return gnTagId; }
    public String getGnExtendedDataId() { return gnExtendedDataId; }
    public byte[] getID3Header() { return id3Header; }
}
