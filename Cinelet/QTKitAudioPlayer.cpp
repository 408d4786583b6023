/*
 * Plays one audio movie at a time for a Java object, which drives it with numbered messages and
 * hears from it when playback ends. Controls and queries act directly on the caller's thread,
 * while loads are queued to the main thread, where a loader drops the old movie, makes the new one
 * and hands both movie and error to loaded(). That registers the load in loading_, and a later
 * load-state notification closes it through finishLoad(). The movie pointer is swapped atomically
 * because several threads reach it; loading_ and origin_ are touched only under loadingLock_. A
 * released player may live on for calls still running, so queued loads and notifications check
 * live() first.
 */
#include "QTKitAudioPlayer.h"

#include <exception>
#include <future>

#include "Handles.h"
#include "JNIHelpers.h"
#include "MovieObservers.h"
#include "QTKitCommands.h"
#include "SecondsFromTime.h"
#include "log/SystemLog.h"
#include "ui/MainThread.h"
#include "ui/NotificationCenter.h"

using platform::movie::DataReference;
using platform::movie::Movie;
using platform::movie::MovieError;

namespace {

// Shared by all players and null until initJavaMethods has run; updateStatus passes it on when a
// movie ends.
jmethodID audioCallbackMessageMethod = nullptr;

MovieError noMainThread() {
    return MovieError{"The main thread is not running", ""};
}

}  // namespace

// Wakes a sender blocked on a file load. The signal is the destructor, so no path has to remember
// it: a finished, failed or abandoned load, or a queued call destroyed without running, drops the
// last share and thereby completes the future.
class QTKitAudioPlayer::LoadWaiter {
public:
    LoadWaiter() = default;
    ~LoadWaiter() { done_.set_value(); }
    LoadWaiter(const LoadWaiter&) = delete;
    LoadWaiter& operator=(const LoadWaiter&) = delete;

    // Call once per waiter: a promise gives out its future a single time and throws
    // std::future_error on the second request.
    std::future<void> finished() { return done_.get_future(); }

private:
    std::promise<void> done_;
};

// Subscribing needs a finished shared_ptr, since observeMovies keeps a weak reference to the
// player; the constructor could not do it. Until the handle is added, live() is false and
// updateStatus ignores what arrives.
std::shared_ptr<QTKitAudioPlayer> QTKitAudioPlayer::initForJNI(JNIEnv* env, jobject caller) {
    auto player = std::make_shared<QTKitAudioPlayer>(env, caller);
    observeMovies(player);
    return player;
}

QTKitAudioPlayer::QTKitAudioPlayer(JNIEnv* env, jobject caller) : jref(env, caller) {
    platform::ui::startMainThread();
}

QTKitAudioPlayer::~QTKitAudioPlayer() {
    jref.reset();
    // The raw address is the key under which observeMovies subscribed this player.
    platform::ui::NotificationCenter::defaultCenter().removeObserver(this);
    dropMovie();
    NSLog("Dealloc'ed audio player!");
}

// True only while the handle table still maps this address to this player. Release makes it false
// at once, even if a running send or notification still holds a share.
bool QTKitAudioPlayer::live() const {
    return Handles<QTKitAudioPlayer>::find(jnikit::handleOf(this)).get() == this;
}

// The format sits above the low byte of the message: for 0x0203 the shift gives 2, hence
// "audio.m4a". The name travels with the bytes to movieWithData, which has no path to go by.
platform::String QTKitAudioPlayer::getTypeAsFilename(jint message) {
    switch (message >> 8) {
        case 1:
            return u"audio.mp3";
        case 2:
            return u"audio.m4a";
        case 3:
            return u"audio.aac";
        case 4:
            return u"audio.wav";
        case 5:
            return u"audio.aiff";
        default:
            return u"unknown";
    }
}

template <typename Loader>
bool QTKitAudioPlayer::onMainThread(Loader loader, bool waitUntilDone) {
    // The queued call holds no share of the player: a load queued before release never
    // runs after it, and the player need not outlive the queue.
    std::weak_ptr<QTKitAudioPlayer> weak = weak_from_this();
    // False means the call was not queued. True does not promise that the loader ran, because the
    // player may be released before its turn.
    return platform::ui::startMainThread() &&
           platform::ui::performOnMainThread(
               [weak = std::move(weak), loader = std::move(loader)]() mutable {
                   std::shared_ptr<QTKitAudioPlayer> self = weak.lock();
                   // The lock alone is not enough: another thread's share can keep a released
                   // player alive, and it must not start a new load.
                   if (self && self->live()) loader(*self);
               },
               waitUntilDone);
}

// The low byte selects the command and the rest qualifies it: 0x0203 is command 3 with format 2.
// Java content is converted here, before anything is queued, because a JNI local reference is
// valid only during this call and on this thread.
jint QTKitAudioPlayer::sendMessage(jint message, jobject content, JNIEnv* env,
                                   bool isEventDispatchThread) {
    int selector = message & 0xff;
    if (selector > MSG_LAST) {
        NSLog("Unknown audio player message: %d", message);
        return 0;
    }
    // One share serves the whole message, so the movie stays alive even if another thread closes
    // or replaces it halfway.
    std::shared_ptr<Movie> current = movie.load();
    switch (selector) {
        case MSG_LOAD_FILE: {
            // Cleared before queueing rather than inside the load, so that a play request recorded
            // while the load is still queued survives until startIfRequested reads it.
            playreq = false;
            platform::String path = getAsNativeString(env, static_cast<jstring>(content));
            // On the main thread itself (a host callback) it never waits: the load needs it.
            bool wait = !isEventDispatchThread && !platform::ui::isMainThread();
            auto waiter = std::make_shared<LoadWaiter>();
            // Must be taken before the waiter is moved into the queued call or reset.
            std::future<void> finished = waiter->finished();
            // With nobody waiting, the load gets a null waiter and the future is never looked at.
            if (!wait) waiter.reset();
            // Waiting for the queued call itself would be too early, since it returns while the
            // movie may still be loading. The sender waits on the future instead.
            bool queued = onMainThread(
                [path, waiter = std::move(waiter)](QTKitAudioPlayer& p) mutable {
                    p.loadMovieFromFile(path, std::move(waiter));
                },
                false);
            if (!queued) {
                NSLog("QTKitAudio file loading error: %@ (from %@)", noMainThread(), path);
            } else if (wait) {
                // Has no time limit: it returns once the load becomes playable, fails, is dropped
                // by a close or a newer load, or is discarded with its queued call.
                finished.wait();
            }
            NSLog("isEventDispatchThread=%i", isEventDispatchThread ? 1 : 0);
            return 0;
        }
        case MSG_LOAD_URL: {
            auto url =
                platform::URL::URLWithString(getAsNativeString(env, static_cast<jstring>(content)));
            playreq = false;
            if (!onMainThread([url](QTKitAudioPlayer& p) { p.loadMovieFromURL(url); }, false)) {
                NSLog("QTKitAudio URL loading error: %@ (from %@)", noMainThread(), url);
            }
            return 0;
        }
        case MSG_LOAD_DATA: {
            std::optional<platform::Data> bytes = getAsNativeBuffer(env, content);
            playreq = false;
            // Absent bytes become a null pointer and still go through the loader, so that the
            // outcome is logged in the same place as other data loads.
            DataReference data = DataReference::dataReferenceWithReferenceToData(
                bytes ? std::make_shared<const platform::Data>(std::move(*bytes)) : nullptr,
                getTypeAsFilename(message));
            if (!onMainThread([data](QTKitAudioPlayer& p) { p.loadMovieFromData(data); }, false)) {
                NSLog("QTKitAudio data loading error: %@ (from %@)", noMainThread(), data);
            }
            return 0;
        }
        case MSG_PLAY:
            if (current) {
                NSLog("before [movie play]");
                current->play();
                NSLog("after [movie play]");
            } else {
                NSLog("playreq = YES");
                // Remembered until a load reaches startIfRequested; a pause without a movie, or a
                // new load message, cancels it.
                playreq = true;
            }
            return 0;
        case MSG_PAUSE:
            if (current) {
                current->stop();
            } else {
                playreq = false;
            }
            return 0;
        case MSG_CLOSE:
            // Also ends a load under way, which releases a sender waiting for it.
            dropMovie();
            return 0;
        case MSG_GET_DURATION:
            // -1 tells Java there is no movie, as 0 would be a valid duration or position.
            return current ? secondsFromTime(current->duration()) : -1;
        case MSG_GET_POSITION:
            return current ? secondsFromTime(current->currentTime()) : -1;
        case MSG_SET_POSITION:
            return setPosition(current, env, content);
        case MSG_GET_VOLUME:
            // The cast truncates: a volume of 0.5 answers 50. It reads the movie's own volume, so
            // without a movie the answer is 0 whatever currentVolume holds.
            return current ? static_cast<jint>(current->volume() * 100.0f) : 0;
        case MSG_SET_VOLUME:
            return setVolume(current, env, content);
        case MSG_GET_STATE:
            if (!current) return 0;
            // 0 is no movie, 1 a running one and 2 one whose rate is zero.
            return current->rate() == 0.0f ? 2 : 1;
        default:
            return 0;  // 12 to 15 belong to the movie view
    }
}

jint QTKitAudioPlayer::setPosition(const std::shared_ptr<Movie>& current, JNIEnv* env,
                                   jobject content) {
    double seconds = getJavaStringAsFloat(env, static_cast<jstring>(content));
    if (current) current->setCurrentTime(platform::movie::QTMakeTimeWithTimeInterval(seconds));
    return 0;
}

// Java sends a percentage as text: "75" becomes 0.75. It is stored even without a movie, so that
// startIfRequested can apply it to one loaded later.
jint QTKitAudioPlayer::setVolume(const std::shared_ptr<Movie>& current, JNIEnv* env,
                                 jobject content) {
    auto volume =
        static_cast<float>(getJavaStringAsFloat(env, static_cast<jstring>(content)) / 100.0);
    currentVolume = volume;
    if (current) current->setVolume(volume);
    return 0;
}

// Callable from any thread: the exchange lets just one caller obtain the old movie and stop it.
// `abandoned` is declared first and so destroyed last, which means a waiting sender wakes after
// the old movie has stopped.
void QTKitAudioPlayer::dropMovie() {
    // A load under way ends with it: its waiter wakes.
    std::optional<Loading> abandoned = takeLoading(nullptr);
    if (abandoned && abandoned->source == Source::File) NSLog("loadMovieFromFile() - END");
    std::shared_ptr<Movie> old = movie.exchange(nullptr);
    if (old) old->stop();
}

// Uses autoplay because a movie just made may not have loaded enough to play. Without a pending
// request, neither the stored volume nor playback is applied here.
void QTKitAudioPlayer::startIfRequested(const std::shared_ptr<Movie>& loaded, bool logVolume) {
    if (!playreq || !loaded) return;
    float volume = currentVolume;
    if (logVolume) NSLog("currentVolume %f", volume);
    loaded->setVolume(volume);
    loaded->autoplay();
}

void QTKitAudioPlayer::logLoadError(const Loading& loading, const MovieError& error) const {
    switch (loading.source) {
        case Source::File:
            NSLog("QTKitAudio file loading error: %@ (from %@)", error, loading.origin);
            break;
        case Source::URL:
            NSLog("QTKitAudio URL loading error: %@ (from %@)", error, loading.origin);
            break;
        case Source::Data:
            NSLog("QTKitAudio data loading error: %@ (from %@)", error, loading.origin);
            break;
    }
}

// Common end of the three loaders. It publishes the movie, null on failure to make one, before
// registering the load, and keeps the origin separately because playback errors can come long
// after loading_ is empty.
void QTKitAudioPlayer::loaded(std::shared_ptr<Movie> made, const std::optional<MovieError>& error,
                              Loading loading) {
    movie.exchange(made);
    {
        std::lock_guard lock(loadingLock_);
        origin_ = loading.origin;
    }
    if (error || !made) {
        logLoadError(loading, error.value_or(MovieError{"Nothing to play", ""}));
        if (loading.source == Source::File) NSLog("loadMovieFromFile() - END");
        return;  // the waiter goes with `loading`
    }
    startIfRequested(made, loading.source == Source::File);
    loading.movie = made;
    // Read now, because `loading` is moved from below.
    bool file = loading.source == Source::File;
    {
        std::lock_guard lock(loadingLock_);
        // A close that came after the exchange above but before this point found no load to take,
        // hence the check that follows.
        loading_ = std::move(loading);
    }
    // Closed by another thread meanwhile: the load ends here.
    if (movie.load() != made && takeLoading(made.get()) && file) NSLog("loadMovieFromFile() - END");
}

// The START line is matched by an END line wherever the load ends: in loaded(), finishLoad() or
// dropMovie(). Keep that pairing when adding an exit.
void QTKitAudioPlayer::loadMovieFromFile(const platform::String& path,
                                         std::shared_ptr<LoadWaiter> waiter) {
    NSLog("loadMovieFromFile() - START, filename=%@", path);
    dropMovie();
    std::optional<MovieError> error;
    std::shared_ptr<Movie> made = Movie::movieWithFile(path, &error);
    loaded(std::move(made), error,
           Loading{{}, Source::File, platform::log::format("%@", path), std::move(waiter)});
}

// Carries no waiter: the sender returned once this was queued, so failures show up only in the
// log.
void QTKitAudioPlayer::loadMovieFromURL(const std::optional<platform::URL>& url) {
    dropMovie();
    std::optional<MovieError> error;
    std::shared_ptr<Movie> made = Movie::movieWithURL(url, &error);
    loaded(std::move(made), error, Loading{{}, Source::URL, platform::log::format("%@", url), {}});
}

void QTKitAudioPlayer::loadMovieFromData(const DataReference& data) {
    dropMovie();
    std::optional<MovieError> error;
    std::shared_ptr<Movie> made = Movie::movieWithData(data.bytes, data.name, &error);
    loaded(std::move(made), error, Loading{{}, Source::Data, data.description(), {}});
}

// The load under way, taken out; with `only`, just when it is that movie's.
std::optional<QTKitAudioPlayer::Loading> QTKitAudioPlayer::takeLoading(const Movie* only) {
    std::lock_guard lock(loadingLock_);
    if (!loading_) return std::nullopt;
    // Loading refers to its movie weakly; if the movie is gone, lock() gives null, which cannot
    // equal `only`.
    if (only && loading_->movie.lock().get() != only) return std::nullopt;
    std::optional<Loading> taken = std::move(loading_);
    // Moving from an optional leaves it engaged, so without the reset the next caller would see a
    // load that has already been taken.
    loading_.reset();
    return taken;
}

// The movie has loaded or failed: a failed one leaves no movie, with its loader's line.
void QTKitAudioPlayer::finishLoad(const void* sender) {
    // Both are declared outside the locked block, so the lock is already released when they are
    // destroyed and the waiter wakes. The sender therefore resumes after the error is logged and
    // the failed movie removed.
    std::shared_ptr<Movie> made;
    std::optional<Loading> done;
    {
        std::lock_guard lock(loadingLock_);
        if (!loading_) return;
        made = loading_->movie.lock();
        // Late news from a replaced movie must not close the load of its successor.
        if (!made || made.get() != sender) return;
        long state = made->loadState();
        // From 0 up to the playable state the load is still under way; a negative state is a
        // failure and falls through to be closed.
        if (state >= 0 && state < platform::movie::QTMovieLoadStatePlayable) return;
        done = std::move(loading_);
        loading_.reset();
    }
    if (made->loadState() < 0) {
        logLoadError(*done, made->loadError().value_or(MovieError{"The media failed", ""}));
        // Clears the pointer only if it still holds this movie, leaving one installed meanwhile
        // untouched.
        movie.compareExchange(made, nullptr);
    }
    if (done->source == Source::File) NSLog("loadMovieFromFile() - END");
}

void QTKitAudioPlayer::updateStatus(const platform::ui::Notification& notification) {
    if (!live()) return;
    // Handled before the comparison with the current movie, since finishLoad matches the sender
    // against the registered load itself.
    if (notification.name == platform::movie::QTMovieLoadStateDidChangeNotification) {
        finishLoad(notification.sender);
        return;
    }
    std::shared_ptr<Movie> current = movie.load();
    // The subscription names no sender, so other players' movies are filtered out here.
    if (!current || notification.sender != current.get()) return;
    if (notification.name == platform::movie::MoviePlaybackDidFailNotification) {
        // Copied under the lock so that logging runs without it.
        std::string origin;
        {
            std::lock_guard lock(loadingLock_);
            origin = origin_;
        }
        NSLog("QTKitAudio playback error: %@ (from %@)", current->playbackError(), origin);
        return;
    }
    if (notification.name != platform::movie::QTMovieDidEndNotification) return;
    sendMessageToJava(jref.get(), audioCallbackMessageMethod, 0, std::nullopt);
}

// JNI exports of com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer. The handle is the
// player's address; 0 and a released handle find no player.

extern "C" JNIEXPORT jlong JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_createNativeCounterpart(JNIEnv* env,
                                                                                  jobject caller) {
    // The table's share is what keeps the player alive between calls, and the entry is what makes
    // live() true.
    return Handles<QTKitAudioPlayer>::add(QTKitAudioPlayer::initForJNI(env, caller));
}

extern "C" JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_releaseNativeCounterpart(JNIEnv*, jobject,
                                                                                   jlong handle) {
    // Dead from here; a send or notification still running keeps its share, and the player
    // goes with the last one.
    Handles<QTKitAudioPlayer>::release(handle);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_sendMessage(
    JNIEnv* env, jobject, jlong handle, jint message, jobject content,
    jboolean isEventDispatchThread) {
    // This share outlasts the call, including a wait for a file load, so a release from another
    // thread cannot destroy the player underneath it.
    std::shared_ptr<QTKitAudioPlayer> player = Handles<QTKitAudioPlayer>::find(handle);
    if (!player) return 0;
    // A C++ exception must not unwind into the Java VM; it is logged and the message answers 0.
    try {
        return player->sendMessage(message, content, env, isEventDispatchThread == JNI_TRUE);
    } catch (const std::exception& e) {
        NSLog("Exception in QTKitAudioPlayer sendMessage: %@", std::string(e.what()));
    } catch (...) {
        NSLog("Exception in QTKitAudioPlayer sendMessage: %@", "unknown exception");
    }
    return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_initJavaMethods(JNIEnv* env,
                                                                          jclass type) {
    // A class without the method fails its initialisation with the NoSuchMethodError.
    audioCallbackMessageMethod =
        lookUpMethod(env, type, kReceiveCallbackMessage, IfMissing::kLeaveForJavaCaller);
}
