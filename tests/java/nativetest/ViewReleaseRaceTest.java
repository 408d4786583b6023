package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import java.awt.Component;
import java.awt.Frame;
import java.lang.reflect.Method;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.BiConsumer;
import java.util.function.Consumer;
import java.util.function.Predicate;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;

/**
 * libCinelet's audio player and video view: four threads sending and querying while a
 * fifth releases, 200 rounds each (ReleaseRaceTest's race), no crash and no hang; and a
 * released handle passed to their exports straight, past the host classes' guard. (The
 * browser's view races in BrowserBoundaryTest, on an X server of its own.)
 */
class ViewReleaseRaceTest {
    @Test
    void aReleasedAudioPlayerHandleFindsNoPlayer() throws Exception {
        Method release = QTKitAudioPlayer.class.getDeclaredMethod("releaseNativeCounterpart", long.class);
        release.setAccessible(true);
        QTKitAudioPlayer player = new QTKitAudioPlayer();
        long handle = player.handle();
        assertEquals(-1, player.sendMessage(handle, MSG_GET_DURATION, null, false), "a live player without a movie");
        player.release();
        assertEquals(0, player.sendMessage(handle, MSG_GET_DURATION, null, false), "a released handle finds no player");
        assertEquals(0, player.sendMessage(handle, MSG_SET_VOLUME, "50", false));
        release.invoke(player, handle);  // a second release frees nothing twice
        QTKitAudioPlayer next = new QTKitAudioPlayer();
        assertEquals(-1, next.send(MSG_GET_DURATION, null), "the library goes on as before");
        next.release();
    }

    @Test
    void aReleasedVideoViewHandleFindsNoView() throws Exception {
        // The view's own exports, straight: no window needed.
        Method create = Cinelet.class.getDeclaredMethod("createNativeCounterpart");
        Method send = Cinelet.class.getDeclaredMethod("sendMessage", long.class, int.class, Object.class);
        Method release = Cinelet.class.getDeclaredMethod("releaseNativeCounterpart", long.class);
        for (Method m : List.of(create, send, release)) m.setAccessible(true);
        Cinelet view = new Cinelet();
        long handle = (long) create.invoke(view);
        assertTrue(handle != 0);
        assertEquals(-1, send.invoke(view, handle, MSG_GET_DURATION, null), "a live view without a movie");
        release.invoke(view, handle);
        assertEquals(0, send.invoke(view, handle, MSG_GET_DURATION, null), "a released handle finds no view");
        release.invoke(view, handle);  // a second release frees nothing twice
        long next = (long) create.invoke(view);
        assertEquals(-1, send.invoke(view, next, MSG_GET_DURATION, null), "the library goes on as before");
        release.invoke(view, next);
    }

    /** Releases itself on another thread once made, before its Canvas has opened it. */
    static final class ReleasedOnceMade extends Cinelet {
        private static final long serialVersionUID = 1L;
        volatile long made;

        @Override
        protected long createNativeView() {
            long handle = super.createNativeView();
            Thread other = new Thread(this::release);
            other.start();
            try {
                other.join();
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
            made = handle;
            return handle;
        }
    }

    @Test
    void aViewReleasedBeforeItsCanvasOpensItStaysEmpty() {
        ReleasedOnceMade view = new ReleasedOnceMade();
        Frame frame = Screen.onEdt(() -> {
            Frame shown = new Frame("released before open");
            shown.setLayout(null);
            shown.setBounds(40, 40, 300, 240);
            view.setBounds(10, 10, 200, 150);
            shown.add(view);
            shown.setVisible(true);
            return shown;
        });
        try {
            assertTrue(Screen.eventually(() -> view.made != 0, Screen.HANG_MILLIS), "the view was made");
            Screen.onEdt(() -> {});  // the Canvas has opened and attached what it was given
            view.sendMessage(MSG_SET_VOLUME, "50");
            assertTrue(MainThreadProbe.drain(), "the main thread runs on");
            assertEquals(0, view.counterpart());
            assertEquals(0, view.query(MSG_GET_VOLUME), "no view to ask");
        } finally {
            Screen.onEdt(frame::dispose);
        }
    }

    @Test
    void sendingToTheAudioPlayer() throws Exception {
        QTKitAudioPlayer[] player = new QTKitAudioPlayer[1];
        int calls = ReleaseRaceTest.race(4, r -> player[0] = new QTKitAudioPlayer(), r -> {
            switch (r.nextInt(5)) {
                case 0 -> player[0].send(MSG_GET_DURATION, null);
                case 1 -> player[0].send(MSG_SET_VOLUME, "50");
                case 2 -> player[0].send(MSG_GET_STATE, null);
                case 3 -> player[0].send(MSG_PLAY, null);
                default -> player[0].send(MSG_PAUSE, null);
            }
        }, () -> player[0].release());
        assertTrue(calls > ReleaseRaceTest.ROUNDS * ReleaseRaceTest.THREADS, calls + " calls");
    }

    @Test
    void queryingAndCommandingTheVideoView() throws Exception {
        int calls = raceViews(5, Cinelet::new, v -> v.counterpart() != 0, (v, r) -> {
            switch (r.nextInt(4)) {
                case 0 -> v.query(MSG_GET_STATE);
                case 1 -> v.query(MSG_GET_VOLUME);
                case 2 -> v.query(MSG_GET_DURATION);
                default -> v.sendMessage(MSG_SET_VOLUME, "50");
            }
        }, Cinelet::release);
        assertTrue(calls > ReleaseRaceTest.ROUNDS * ReleaseRaceTest.THREADS, calls + " calls");
    }

    /**
     * ReleaseRaceTest's race for a view in a Canvas: each round a new view in one Frame, up
     * once `up` holds and its Canvas has its bridge; the calls race its release, after which
     * it leaves the Frame. The calls made, in all.
     */
    static <V extends Component> int raceViews(long seed, Supplier<V> make, Predicate<V> up,
                                               BiConsumer<V, Random> call, Consumer<V> release) throws Exception {
        Frame frame = Screen.onEdt(() -> {
            Frame made = new Frame("release race");
            made.setLayout(null);
            made.setBounds(40, 40, 300, 240);
            made.setVisible(true);
            return made;
        });
        AtomicReference<V> view = new AtomicReference<>();
        try {
            return ReleaseRaceTest.race(seed, r -> {
                V made = make.get();
                Screen.onEdt(() -> {
                    made.setBounds(10, 10, 200, 150);
                    frame.add(made);
                    frame.validate();
                });
                assertTrue(Screen.eventually(() -> up.test(made), 60_000), "the view is up");
                Screen.onEdt(() -> {});  // the Canvas's connection to its view has run to its end
                view.set(made);
            }, r -> call.accept(view.get(), r), () -> {
                V released = view.get();
                release.accept(released);
                Screen.onEdt(() -> frame.remove(released));
            });
        } finally {
            Screen.onEdt(frame::dispose);
        }
    }
}
