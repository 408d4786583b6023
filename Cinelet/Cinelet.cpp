// libCinelet's video view: the Java Cinelet's native counterpart and its four exports.
#include "Cinelet.h"

#include "Handles.h"
#include "JNIHelpers.h"
#include "MethodTable.h"
#include "MovieObservers.h"
#include "QTKitCommands.h"
#include "SecondsFromTime.h"
#include "foundation/URL.h"
#include "log/SystemLog.h"
#include "movie/MovieTime.h"

using platform::movie::Movie;
using platform::movie::MovieError;
using platform::ui::NotificationCenter;

jmethodID compCallbackMessageMethod = nullptr;

namespace {

constexpr long kPlayableLoadState = 10000;

// In-memory movies carry no name; the bytes tell the format.
const platform::String kDataName = u"unknown";

// What an absent movie answers to the time queries: the value of a time that cannot be
// expressed in seconds.
constexpr jint kNoTime = -1;

}  // namespace

std::shared_ptr<Cinelet> Cinelet::initForJNI(JNIEnv* env, jobject caller) {
    std::shared_ptr<Cinelet> view(new Cinelet(env, caller), platform::ui::MainThreadDeleter{});
    observeMovies(view);
    view->setControllerVisible(true);
    view->setEditable(false);
    return view;
}

Cinelet::Cinelet(JNIEnv* env, jobject caller) : jref(env, caller) {}

Cinelet::~Cinelet() {
    // No movie notification reaches this object once it starts going away. The movie
    // stops before its video widget goes, and no widget calls back after that.
    NotificationCenter::defaultCenter().removeObserver(this);
    setMovie(nullptr);
    destroyWidgets();
    jref.reset();
    NSLog("Dealloc'ed video player!");
}

void Cinelet::awtMessage(int message, jobject content, JNIEnv* env) {
    if (static_cast<unsigned>(message) > static_cast<unsigned>(MSG_LAST)) {
        NSLog("Unknown AWT message: %d", message);
        return;
    }
    auto text = [&] { return static_cast<jstring>(content); };
    switch (static_cast<QTKitCommand>(message)) {
        case MSG_LOAD_FILE:
            loadMovieFromFile(getAsNativeString(env, text()));
            break;
        case MSG_LOAD_URL:
            loadMovieFromURL(getAsNativeString(env, text()));
            break;
        case MSG_LOAD_DATA:
            loadMovieFromData(getAsNativeBuffer(env, content));
            break;
        case MSG_PLAY:
            play();
            break;
        case MSG_PAUSE:
            playreq = false;
            pause();
            break;
        case MSG_CLOSE:
            setMovie(nullptr);
            break;
        case MSG_GET_DURATION:
        case MSG_GET_POSITION:
        case MSG_GET_VOLUME:
        case MSG_GET_STATE:
            break;
        case MSG_SET_POSITION: {
            NSLog("set position...");
            double seconds = getJavaStringAsFloat(env, text());
            if (auto current = movie()) {
                current->setCurrentTime(platform::movie::QTMakeTimeWithTimeInterval(seconds));
            }
            break;
        }
        case MSG_SET_VOLUME:
            if (auto current = movie())
                current->setVolume(getJavaStringAsFloat(env, text()) / 100.0f);
            break;
        case MSG_SET_FULL_SCREEN:
            setFullScreen(getJavaStringAsBoolean(env, text()));
            break;
        case MSG_SET_PRESERVE_ASPECT_RATIO:
            setPreservesAspectRatio(getJavaStringAsBoolean(env, text()));
            break;
        case MSG_SET_CONTROLLER_VISIBLE:
            setControllerVisible(getJavaStringAsBoolean(env, text()));
            break;
        case MSG_SET_CONTEXT_MENU:
            enableContextMenu = getJavaStringAsBoolean(env, text());
            break;
    }
}

jint Cinelet::sendMessage(int message, jobject, JNIEnv*) {
    auto current = movie();  // kept alive for this query whatever the main thread does
    switch (message) {
        case MSG_GET_DURATION:
            return current ? secondsFromTime(current->duration()) : kNoTime;
        case MSG_GET_POSITION:
            return current ? secondsFromTime(current->currentTime()) : kNoTime;
        case MSG_GET_VOLUME:
            return current ? static_cast<jint>(current->volume() * 100.0f) : 0;
        case MSG_GET_STATE:
            if (!current) return 0;
            return current->rate() == 0.0f ? 2 : 1;
        default:
            NSLog("Unknown Cinelet message: %d", message);
            return 0;
    }
}

void Cinelet::play() {
    auto current = movie();
    if (current && canplay) {
        current->play();
    } else if (current) {
        // Every movie of the service starts by itself once it has loaded enough.
        current->autoplay();
    } else {
        playreq = true;
    }
}

void Cinelet::setFullScreen(bool enter) {
    if (enter) {
        enterFullScreenMode();
    } else if (isInFullScreenMode()) {
        exitFullScreenMode();
    }
}

bool Cinelet::keyDown(const platform::movie::KeyEvent& event) {
    if (isInFullScreenMode() && event.keyCode == platform::movie::kKeyCodeEscape) {
        exitFullScreenMode();
    }
    return true;  // every key stops here
}

_GtkWidget* Cinelet::menuForEvent(const platform::movie::MouseEvent& event) {
    return enableContextMenu ? MovieView::menuForEvent(event) : nullptr;
}

void Cinelet::updateStatus(const platform::ui::Notification& notification) {
    auto current = movie();
    if (!current || notification.sender != current.get()) return;
    if (notification.name == platform::movie::QTMovieDidEndNotification) {
        sendMessageToJava(jref.get(), compCallbackMessageMethod, 0, std::nullopt);
        return;
    }
    if (notification.name == platform::movie::MoviePlaybackDidFailNotification) {
        NSLog("QuickTime playback error: %@", current->playbackError());
        return;
    }
    if (notification.name == platform::movie::QTMovieLoadStateDidChangeNotification) {
        long state = current->loadState();
        if (state < 0) {
            // Loads finish after their constructor: a failed one leaves the view empty.
            NSLog("QuickTime loading error: %@", current->loadError());
            setMovie(nullptr);
            return;
        }
        if (state < kPlayableLoadState) return;
        canplay = true;
        if (playreq.exchange(false)) current->play();
    }
}

void Cinelet::beginLoad() {
    canplay = false;
    playreq = false;
    pause();
}

bool Cinelet::loadMovieFromFile(const platform::String& path) {
    beginLoad();
    std::optional<MovieError> error;
    auto loaded = Movie::movieWithFile(path, &error, videoOutput());
    return loadMovie(std::move(loaded), error);
}

bool Cinelet::loadMovieFromURL(const platform::String& text) {
    beginLoad();
    std::optional<MovieError> error;
    auto loaded = Movie::movieWithURL(platform::URL::URLWithString(text), &error, videoOutput());
    return loadMovie(std::move(loaded), error);
}

bool Cinelet::loadMovieFromData(const std::optional<platform::Data>& data) {
    beginLoad();
    std::optional<MovieError> error;
    std::shared_ptr<const platform::Data> bytes;
    if (data) bytes = std::make_shared<const platform::Data>(*data);
    auto loaded = Movie::movieWithData(bytes, kDataName, &error, videoOutput());
    return loadMovie(std::move(loaded), error);
}

bool Cinelet::loadMovie(std::shared_ptr<Movie> loaded, const std::optional<MovieError>& error) {
    bool present = loaded != nullptr;
    setMovie(std::move(loaded));
    if (error) {
        NSLog("QuickTime loading error: %@", *error);
        return false;
    }
    if (present) return true;
    NSLog("Nothing to play: %@", nullptr);
    return false;
}

// JNI exports of com.vmq.melotrax.pc.mediaplayer.osx.Cinelet. The handle is the view's
// address as the bridge's interface (its first base); 0 and a released handle find no view.
extern "C" {

JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_mediaplayer_osx_Cinelet_createNativeCounterpart(
    JNIEnv* env, jobject self) {
    std::shared_ptr<Cinelet> view = Cinelet::initForJNI(env, self);
    const auto* component = static_cast<platform::ui::AWTCocoaComponent*>(view.get());
    return Handles<Cinelet>::add(std::move(view), component);
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_mediaplayer_osx_Cinelet_releaseNativeCounterpart(
    JNIEnv*, jobject, jlong handle) {
    // Dead from here; no bridge message reaches the view after this. A delivery or query
    // still running keeps its share, and the view goes with the last one.
    if (std::shared_ptr<Cinelet> view = Handles<Cinelet>::release(handle))
        platform::ui::forgetComponent(view.get());
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_mediaplayer_osx_Cinelet_sendMessage(
    JNIEnv* env, jobject, jlong handle, jint message, jobject content) {
    std::shared_ptr<Cinelet> view = Handles<Cinelet>::find(handle);
    return view ? view->sendMessage(message, content, env) : 0;  // no view: nothing to ask
}

JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_Cinelet_initJavaMethods(JNIEnv* env, jclass type) {
    // A class without the method fails its initialisation with the NoSuchMethodError.
    compCallbackMessageMethod =
        lookUpMethod(env, type, kReceiveCallbackMessage, IfMissing::kLeaveForJavaCaller);
}

}  // extern "C"
