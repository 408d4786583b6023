package nativetest;

import static com.vmq.melotrax.pc.mediaplayer.osx.QTKitCommands.*;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.mediaplayer.osx.Cinelet;
import com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer;
import java.awt.Component;
import java.awt.Frame;
import java.util.Random;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.BiConsumer;
import java.util.function.Consumer;
import java.util.function.Predicate;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;

/**
 * libCinelet's audio player and video view: four threads sending and querying while a
 * fifth releases, 200 rounds each (ReleaseRaceTest's race), no crash and no hang. (The
 * browser's view races in BrowserBoundaryTest, on an X server of its own.)
 */
class ViewReleaseRaceTest {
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
