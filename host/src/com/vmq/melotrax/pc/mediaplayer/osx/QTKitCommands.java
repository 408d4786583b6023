package com.vmq.melotrax.pc.mediaplayer.osx;

/**
 * Message numbers of the movie view and of the audio player. Loads and commands travel
 * with a content object (a String, or a direct buffer for MSG_LOAD_DATA); the queries
 * answer an int. The audio player reads only the low 8 bits; for MSG_LOAD_DATA the bits
 * above carry the data type (MSG_LOAD_DATA + 256 * DATA_TYPE_...).
 */
public final class QTKitCommands {
    public static final int MSG_LOAD_FILE = 0;
    public static final int MSG_LOAD_URL = 1;
    public static final int MSG_LOAD_DATA = 2;
    public static final int MSG_PLAY = 3;
    public static final int MSG_PAUSE = 4;
    public static final int MSG_CLOSE = 5;
    public static final int MSG_GET_DURATION = 6;
    public static final int MSG_GET_POSITION = 7;
    public static final int MSG_SET_POSITION = 8;
    public static final int MSG_GET_VOLUME = 9;
    public static final int MSG_SET_VOLUME = 10;
    public static final int MSG_GET_STATE = 11;
    public static final int MSG_SET_FULL_SCREEN = 12;
    public static final int MSG_SET_PRESERVE_ASPECT_RATIO = 13;
    public static final int MSG_SET_CONTROLLER_VISIBLE = 14;
    public static final int MSG_SET_CONTEXT_MENU = 15;

    /** Data types of MSG_LOAD_DATA; any other value loads as an unknown format. */
    public static final int DATA_TYPE_MP3 = 1;
    public static final int DATA_TYPE_M4A = 2;
    public static final int DATA_TYPE_AAC = 3;
    public static final int DATA_TYPE_WAV = 4;
    public static final int DATA_TYPE_AIFF = 5;

    /** MSG_GET_STATE answers. */
    public static final int STATE_NO_MOVIE = 0;
    public static final int STATE_PLAYING = 1;
    public static final int STATE_STOPPED = 2;

    /** The message that loads in-memory data of the given type. */
    public static int loadData(int dataType) {
        return MSG_LOAD_DATA + 256 * dataType;
    }

    private QTKitCommands() {}
}
