package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * What the audio player sends to the sound server's null sink, recorded from its monitor:
 * the right tone for each way of loading, level, position, deferred starts, end of audio.
 */
class AudioPlayerSoundTest {
    static final double SILENT = 0.01;
    static final double SINE = 0.125;  // lavfi's sine amplitude
    @TempDir static Path dir;
    static MediaServer server;

    @BeforeAll
    static void start() throws Exception {
        server = new MediaServer(dir);
    }

    @AfterAll
    static void stop() {
        server.close();
    }

    /** A mono sine written by ffmpeg with the codec its name's extension gets. */
    static Path tone(String name, int frequency, double seconds, String... codec) {
        String[] args = new String[4 + codec.length];
        args[0] = "-f";
        args[1] = "lavfi";
        args[2] = "-i";
        args[3] = "sine=frequency=" + frequency + ":duration=" + seconds + ":sample_rate=44100";
        System.arraycopy(codec, 0, args, 4, codec.length);
        return Sound.make(dir, name, args);
    }

    static Path toneFor(String name, int frequency) {
        return name.endsWith(".aac") ? tone(name, frequency, 1.5, "-c:a", "aac", "-f", "adts")
                                     : tone(name, frequency, 1.5);
    }

    @ParameterizedTest(name = "{0} {1} with message {2}, played with {3}")
    @CsvSource({
        "file, a.wav,  0,    3,   500",
        "file, b.mp3,  0,    259, 550",
        "url,  c.mp3,  1,    3,   600",
        "url,  d.m4a,  1,    3,   650",
        "data, e.mp3,  258,  3,   700",
        "data, f.m4a,  514,  3,   750",
        "data, g.aac,  770,  3,   800",
        "data, h.wav,  1026, 3,   850",
        "data, i.aiff, 1282, 3,   900",
        "data, j.mp3,  2,    3,   950",
        "data, k.wav,  1538, 3,   1000",
        "file, l.aiff, 0,    3,   1050",
    })
    void theRightToneComesOutAndEndsOnce(String kind, String name, int load, int play, int frequency)
        throws Exception {
        Path file = toneFor(name, frequency);
        Sound.Recording rec;
        try (AudioPlayerSession session = new AudioPlayerSession();
             Sound.Recorder recorder = new Sound.Recorder().ready()) {
            session.send(MSG_SET_VOLUME, "100");
            switch (kind) {
                case "file" -> session.send(load, file.toString());
                case "url" -> session.send(load, server.url(name));
                default -> session.loadData(load, file);
            }
            session.awaitLoaded(60);
            session.send(play);
            assertEquals(1, session.awaitState(1, 60), "playing");
            assertTrue(session.awaitCallbacks(1, 60), "no end of audio");
            Thread.sleep(300);  // a second end would come now
            rec = recorder.stop();
            assertEquals(1, session.callbacks.size(), "end-of-audio calls");
            AudioPlayerSession.Callback end = session.callbacks.get(0);
            assertEquals(0, end.message());
            assertNull(end.text());
            assertNotEquals(Thread.currentThread(), end.thread());
            assertEquals(2, session.state(), "stopped at the end");
            assertEquals(1, session.send(MSG_GET_DURATION), "duration of the 1.5 s tone");
        }
        int first = rec.firstSound(0, 0, SILENT), last = rec.lastSound(0, SILENT);
        assertTrue(first >= 0, "nothing was heard");
        // All of it, once: counted in what sounds, since a starved machine may leave gaps.
        assertEquals(1.5, rec.soundingSeconds(0, SILENT), 0.1, "length heard");
        for (int channel = 0; channel < 2; channel++) {
            int[] steady = rec.steady(channel, first + 4410, last - 4410, SILENT);
            int from = steady[0], to = steady[1];
            assertEquals(frequency, rec.frequency(channel, from, to), 3, "frequency");
            assertEquals(SINE, rec.tone(channel, from, to, frequency), 0.015, "level");
        }
    }

    @ParameterizedTest(name = "{0} {1}")
    @CsvSource({
        "file, minute.wav,      59",
        "url,  minute.mp3,      59",
        "url,  live/minute.aac, -1",  // no length, and ADTS has no header that tells it
        // 2.98 s of sound; the encoder's delay and padding make 3.03 s of frames.
        "file, nearly3.mp3,     2",
        "url,  nearly3.mp3,     2",
    })
    void durationsAreWholeSecondsAndMinusOneWhenNotKnown(String kind, String name, int seconds)
        throws Exception {
        if (!dir.resolve("minute.wav").toFile().exists()) {
            tone("minute.wav", 300, 59.9, "-ar", "8000");
            tone("minute.mp3", 300, 59.9, "-b:a", "64k");
            tone("minute.aac", 300, 59.9, "-c:a", "aac", "-b:a", "64k", "-f", "adts");
            tone("nearly3.mp3", 300, 2.98);
        }
        try (AudioPlayerSession session = new AudioPlayerSession()) {
            if (kind.equals("file")) {
                session.loadFile(dir.resolve(name));
            } else {
                session.loadUrl(server.url(name));
            }
            session.awaitLoaded(60);
            long deadline = System.nanoTime() + 60_000_000_000L;
            int duration = session.send(MSG_GET_DURATION);
            while (duration != seconds && System.nanoTime() < deadline) {
                Thread.sleep(20);
                duration = session.send(MSG_GET_DURATION);
            }
            Thread.sleep(seconds < 0 ? 500 : 0);  // an unknown length stays unknown
            assertEquals(seconds, session.send(MSG_GET_DURATION));
            assertEquals(2, session.state(), "loaded");
        }
    }

    @Test
    void volumeStatesAndSeekAreHeard() throws Exception {
        Path steps = Sound.steps(dir, "steps.wav");  // second k: 200 + 100 k Hz, amplitude 1/4
        Sound.Recording rec;
        int full, half, loud, seeked, paused;
        try (AudioPlayerSession session = new AudioPlayerSession();
             Sound.Recorder recorder = new Sound.Recorder().ready()) {
            session.loadFile(steps);
            assertEquals(2, session.state(), "loaded, not playing");
            assertEquals(10, session.send(MSG_GET_DURATION));
            assertEquals(100, session.send(MSG_GET_VOLUME), "a new movie plays at full volume");
            session.send(MSG_PLAY);
            assertEquals(1, session.state());
            full = recorder.frames();
            Thread.sleep(900);
            session.send(MSG_SET_VOLUME, "50");
            assertEquals(50, session.send(MSG_GET_VOLUME));
            half = recorder.frames();
            Thread.sleep(900);
            session.send(MSG_SET_VOLUME, "150");
            assertEquals(150, session.send(MSG_GET_VOLUME));
            loud = recorder.frames();
            Thread.sleep(900);
            session.send(MSG_SET_POSITION, "4.5");
            assertEquals(4, session.send(MSG_GET_POSITION), "position right after the seek");
            seeked = recorder.frames();
            Thread.sleep(400);
            assertEquals(4, session.send(MSG_GET_POSITION), "position while playing on");
            session.send(MSG_PAUSE);
            assertEquals(2, session.state(), "paused");
            paused = recorder.frames();
            Thread.sleep(400);
            session.send(MSG_CLOSE);
            assertEquals(0, session.state(), "closed");
            assertEquals(-1, session.send(MSG_GET_DURATION), "no movie");
            assertEquals(0, session.send(MSG_GET_VOLUME), "no movie");
            rec = recorder.stop();
        }
        // A volume change is heard once what the sink and the server hold has played out
        // (200 ms and more on a busy machine); a seek flushes that, so it is heard sooner.
        int lag = 22050, seekLag = 4410;
        double level = 0.25 / Math.sqrt(2);
        assertEquals(level, rec.rms(0, full + lag, half), 0.02, "full volume");
        assertEquals(level / 2, rec.rms(0, half + lag, loud), 0.01, "volume 50");
        assertEquals(level * 1.5, rec.rms(0, loud + lag, seeked), 0.03, "volume 150");
        assertEquals(4, rec.step(seeked + seekLag, seeked + seekLag + 13230),
                     "the step heard after the seek to 4.5 s");
        int silentFrom = paused + 2 * seekLag;  // pausing corks the stream at once
        assertTrue(rec.frames() - silentFrom > 8000, "too little recorded after the pause");
        assertTrue(rec.rms(0, silentFrom, rec.frames()) < SILENT, "silent after pause");
    }

    @Test
    void aMovieLeftLoadedForAWhileSoundsWhenPlayed() throws Exception {
        Path file = toneFor("waited.wav", 650);
        int wait = 4 * Sound.RATE, played;
        Sound.Recording rec;
        try (AudioPlayerSession session = new AudioPlayerSession();
             Sound.Recorder recorder = new Sound.Recorder().ready()) {
            session.loadFile(file);
            recorder.awaitFrames(recorder.frames() + wait, 60);  // the user waits 4 s to press play
            played = recorder.frames();
            session.send(MSG_PLAY);
            assertTrue(session.awaitCallbacks(1, 60), "no end of audio");
            rec = recorder.stop();
        }
        // The fault: the time the movie sat loaded was played first, as silence.
        int first = rec.firstSound(0, played, SILENT);
        assertTrue(first >= 0, "nothing was heard");
        assertTrue(first - played < wait / 2,
                   "silent for " + (first - played) / (double) Sound.RATE + " s after play");
    }

    @Test
    void aDeferredStartPlaysAtTheVolumeSetBeforeAndIsSilentWithoutOne() throws Exception {
        toneFor("deferred.wav", 700);
        Sound.Recording rec;
        int secondStart;
        try (Sound.Recorder recorder = new Sound.Recorder().ready()) {
            try (AudioPlayerSession session = new AudioPlayerSession()) {
                session.send(MSG_SET_VOLUME, "50");
                session.send(MSG_CLOSE);
                MainThreadProbe.whileHeld(() -> {
                    session.loadUrl(server.url("deferred.wav"));
                    session.send(MSG_PLAY);  // before the loader ran: a play request
                    assertEquals(0, session.state(), "no movie yet");
                });
                assertTrue(session.awaitCallbacks(1, 60), "the deferred start did not play");
            }
            secondStart = recorder.frames();
            try (AudioPlayerSession session = new AudioPlayerSession()) {
                MainThreadProbe.whileHeld(() -> {
                    session.loadUrl(server.url("deferred.wav"));
                    session.send(MSG_PLAY);
                });
                session.awaitLoaded(60);
                assertEquals(0, session.send(MSG_GET_VOLUME), "started at the volume never set");
                assertTrue(session.awaitCallbacks(1, 60), "the silent start did not play through");
            }
            rec = recorder.stop();
        }
        int first = rec.firstSound(0, 0, SILENT);
        assertTrue(first >= 0 && first < secondStart, "the first start was not heard");
        assertEquals(0.0625, rec.tone(0, first + 4410, first + 44100, 700), 0.01, "level at volume 50");
        assertTrue(rec.rms(0, secondStart + 4410, rec.frames()) < 0.001, "the second start was heard");
    }

    @Test
    void playWhileAUrlLoadIsPendingPlaysThePreviousMovie() throws Exception {
        Path previous = tone("previous.wav", 500, 5);
        toneFor("next.wav", 900);
        Sound.Recording rec;
        int loaded;
        try (AudioPlayerSession session = new AudioPlayerSession();
             Sound.Recorder recorder = new Sound.Recorder().ready()) {
            session.loadFile(previous);
            MainThreadProbe.whileHeld(() -> {
                session.loadUrl(server.url("next.wav"));
                session.send(MSG_PLAY);
                assertEquals(1, session.state(), "the previous movie plays");
                recorder.awaitSound(0.3, SILENT, 60);
            });
            // The loader runs once the main thread is free, stops the previous movie and
            // does not start the new one.
            assertEquals(2, session.awaitState(2, 60), "the new movie does not start by itself");
            loaded = recorder.frames();
            recorder.awaitFrames(loaded + Sound.RATE / 2, 60);
            rec = recorder.stop();
        }
        int first = rec.firstSound(0, 0, SILENT), last = rec.lastSound(0, SILENT);
        assertTrue(first >= 0, "nothing was heard");
        assertEquals(500, rec.frequency(0, first + 2205, last - 2205), 3, "the previous movie's tone");
        // What the sink held when the loader stopped it may still play out (the stream's
        // latency); nothing after that, and not the 5 s to the previous movie's end.
        assertTrue(last < loaded + Sound.RATE / 4, "heard on after the load, to " + (last - loaded) + " frames");
        assertEquals(-1, rec.firstSound(0, loaded + Sound.RATE / 4, SILENT), "the new movie was heard");
    }

    @Test
    void aMovieStillLoadingIsNotPlayingUntilItPlays() throws Exception {
        toneFor("held.wav", 600);
        try (MediaServer held = new MediaServer(dir);
             AudioPlayerSession session = new AudioPlayerSession();
             Sound.Recorder recorder = new Sound.Recorder().ready()) {
            session.send(MSG_SET_VOLUME, "100");
            session.loadUrl(held.url("held/held.wav"));
            session.awaitLoaded(60);
            session.send(MSG_PLAY);
            Thread.sleep(500);
            assertEquals(2, session.state(), "playing answered while the request is held");
            int before = recorder.frames();
            held.openHeld();
            assertEquals(1, session.awaitState(1, 60), "playing once loaded");
            assertTrue(session.awaitCallbacks(1, 60), "no end of audio");
            Sound.Recording rec = recorder.stop();
            int first = rec.firstSound(0, 0, SILENT);
            assertTrue(first >= before, "heard only once loaded: " + first + " < " + before);
        }
    }

    @Test
    void theEndOfAudioReachesOnlyThePlayerWhoseAudioEnded() throws Exception {
        Path shortTone = toneFor("short.wav", 600);
        Path longTone = tone("long.wav", 800, 3.0);
        try (AudioPlayerSession ending = new AudioPlayerSession();
             AudioPlayerSession other = new AudioPlayerSession()) {
            ending.loadFile(shortTone);
            other.loadFile(longTone);
            other.send(MSG_SET_VOLUME, "0");
            other.send(MSG_PLAY);
            ending.send(MSG_PLAY);
            assertTrue(ending.awaitCallbacks(1, 60));
            Thread.sleep(300);
            assertEquals(1, ending.callbacks.size());
            assertEquals(0, other.callbacks.size(), "the other player heard of an end");
            assertEquals(1, other.state(), "the other player plays on");
            assertTrue(other.awaitCallbacks(1, 60), "the other player's own end");
            assertEquals(1, ending.callbacks.size());
        }
    }
}
