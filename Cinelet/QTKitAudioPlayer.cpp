#include "QTKitAudioPlayer.h"

#include <exception>

#include "JNIHelpers.h"
#include "JniScoped.h"
#include "QTKitCommands.h"
#include "SecondsFromTime.h"
#include "log/SystemLog.h"
#include "ui/MainThread.h"
#include "ui/NotificationCenter.h"

using platform::movie::DataReference;
using platform::movie::Movie;
using platform::movie::MovieError;

namespace {

jmethodID audioCallbackMessageMethod = nullptr;

MovieError noMainThread() {
    return MovieError{"The main thread is not running", ""};
}

}  // namespace

QTKitAudioPlayer* QTKitAudioPlayer::initForJNI(JNIEnv* env, jobject caller) {
    auto player = std::make_shared<QTKitAudioPlayer>(env, caller);
    std::weak_ptr<QTKitAudioPlayer> weak = player;
    auto handler = [weak](const platform::ui::Notification& notification) {
        if (auto self = weak.lock()) self->updateStatus(notification);
    };
    auto& center = platform::ui::NotificationCenter::defaultCenter();
    center.addObserver(player.get(), platform::movie::QTMovieDidEndNotification, nullptr, handler);
    // A URL movie fails after its constructor has returned: the player must learn of it.
    center.addObserver(player.get(), platform::movie::QTMovieLoadStateDidChangeNotification,
                       nullptr, handler);
    player->javaReference_ = player;
    return player.get();
}

void QTKitAudioPlayer::release(QTKitAudioPlayer* player) {
    // Moved out first: the reset may destroy the player.
    std::shared_ptr<QTKitAudioPlayer> reference = std::move(player->javaReference_);
}

QTKitAudioPlayer::QTKitAudioPlayer(JNIEnv* env, jobject caller) : jref(env->NewGlobalRef(caller)) {
    platform::ui::startMainThread();
}

QTKitAudioPlayer::~QTKitAudioPlayer() {
    deleteGlobalRef(jref);
    platform::ui::NotificationCenter::defaultCenter().removeObserver(this);
    dropMovie();
    NSLog("Dealloc'ed audio player!");
}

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
    // The queued call holds the player, as a pending perform retains its target.
    std::shared_ptr<QTKitAudioPlayer> self = shared_from_this();
    return platform::ui::startMainThread() &&
           platform::ui::performOnMainThread(
               [self = std::move(self), loader = std::move(loader)] { loader(*self); },
               waitUntilDone);
}

jint QTKitAudioPlayer::sendMessage(jint message, jobject content, JNIEnv* env,
                                   bool isEventDispatchThread) {
    int selector = message & 0xff;
    if (selector > MSG_LAST) {
        NSLog("Unknown audio player message: %d", message);
        return 0;
    }
    std::shared_ptr<Movie> current = movie.load();
    switch (selector) {
        case MSG_LOAD_FILE: {
            playreq = false;
            platform::String path = getAsNativeString(env, static_cast<jstring>(content));
            bool queued = onMainThread([path](QTKitAudioPlayer& p) { p.loadMovieFromFile(path); },
                                       !isEventDispatchThread);
            if (!queued) NSLog("QTKitAudio file loading error: %@ (from %@)", noMainThread(), path);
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
            dropMovie();
            return 0;
        case MSG_GET_DURATION:
            return current ? secondsFromTime(current->duration()) : -1;
        case MSG_GET_POSITION:
            return current ? secondsFromTime(current->currentTime()) : -1;
        case MSG_SET_POSITION:
            return setPosition(current, env, content);
        case MSG_GET_VOLUME:
            return current ? static_cast<jint>(current->volume() * 100.0f) : 0;
        case MSG_SET_VOLUME:
            return setVolume(current, env, content);
        case MSG_GET_STATE:
            if (!current) return 0;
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

jint QTKitAudioPlayer::setVolume(const std::shared_ptr<Movie>& current, JNIEnv* env,
                                 jobject content) {
    auto volume =
        static_cast<float>(getJavaStringAsFloat(env, static_cast<jstring>(content)) / 100.0);
    currentVolume = volume;
    if (current) current->setVolume(volume);
    return 0;
}

void QTKitAudioPlayer::dropMovie() {
    std::shared_ptr<Movie> old = movie.exchange(nullptr);
    if (old) old->stop();
}

void QTKitAudioPlayer::startIfRequested(const std::shared_ptr<Movie>& loaded, bool logVolume) {
    if (!playreq || !loaded) return;
    float volume = currentVolume;
    if (logVolume) NSLog("currentVolume %f", volume);
    loaded->setVolume(volume);
    loaded->autoplay();
}

void QTKitAudioPlayer::loadMovieFromFile(const platform::String& path) {
    NSLog("loadMovieFromFile() - START, filename=%@", path);
    dropMovie();
    std::optional<MovieError> error;
    std::shared_ptr<Movie> loaded = Movie::movieWithFile(path, &error);
    movie.exchange(loaded);
    if (error) {
        NSLog("QTKitAudio file loading error: %@ (from %@)", *error, path);
    } else {
        startIfRequested(loaded, true);
    }
    NSLog("loadMovieFromFile() - END");
}

void QTKitAudioPlayer::loadMovieFromURL(const std::optional<platform::URL>& url) {
    dropMovie();
    loadingUrl_ = url;
    std::optional<MovieError> error;
    std::shared_ptr<Movie> loaded = Movie::movieWithURL(url, &error);
    urlMovie_ = loaded.get();
    movie.exchange(loaded);
    if (error) {
        NSLog("QTKitAudio URL loading error: %@ (from %@)", *error, url);
    } else {
        startIfRequested(loaded, false);
    }
}

// A URL load that failed once under way ends like one that failed at once: its line, and
// no movie left.
void QTKitAudioPlayer::failedWhileLoading(const std::shared_ptr<Movie>& current) {
    if (current->loadState() >= 0 || current.get() != urlMovie_) return;
    NSLog("QTKitAudio URL loading error: %@ (from %@)", current->loadError(), loadingUrl_);
    movie.compareExchange(current, nullptr);
}

void QTKitAudioPlayer::loadMovieFromData(const DataReference& data) {
    dropMovie();
    std::optional<MovieError> error;
    std::shared_ptr<Movie> loaded = Movie::movieWithData(data.bytes, data.name, &error);
    movie.exchange(loaded);
    if (error) {
        NSLog("QTKitAudio data loading error: %@ (from %@)", *error, data);
    } else {
        startIfRequested(loaded, false);
    }
}

void QTKitAudioPlayer::updateStatus(const platform::ui::Notification& notification) {
    std::shared_ptr<Movie> current = movie.load();
    if (!current || notification.sender != current.get()) return;
    if (notification.name == platform::movie::QTMovieLoadStateDidChangeNotification) {
        failedWhileLoading(current);
        return;
    }
    if (notification.name != platform::movie::QTMovieDidEndNotification) return;
    sendMessageToJava(jref, audioCallbackMessageMethod, 0, std::nullopt);
    // The main thread stays attached and goes on to other observers' calls: an exception
    // the host's callback threw must not stay pending there.
    JniAttachment attachment;
    if (JNIEnv* env = attachment.env(); env && env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

// JNI exports of com.vmq.melotrax.pc.mediaplayer.osx.QTKitAudioPlayer.

extern "C" JNIEXPORT jlong JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_createNativeCounterpart(JNIEnv* env,
                                                                                  jobject caller) {
    return static_cast<jlong>(
        reinterpret_cast<std::uintptr_t>(QTKitAudioPlayer::initForJNI(env, caller)));
}

extern "C" JNIEXPORT void JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_releaseNativeCounterpart(JNIEnv*, jobject,
                                                                                   jlong handle) {
    if (handle == 0) return;
    QTKitAudioPlayer::release(
        reinterpret_cast<QTKitAudioPlayer*>(static_cast<std::uintptr_t>(handle)));
}

extern "C" JNIEXPORT jint JNICALL
Java_com_vmq_melotrax_pc_mediaplayer_osx_QTKitAudioPlayer_sendMessage(
    JNIEnv* env, jobject, jlong handle, jint message, jobject content,
    jboolean isEventDispatchThread) {
    if (handle == 0) return 0;
    auto* player = reinterpret_cast<QTKitAudioPlayer*>(static_cast<std::uintptr_t>(handle));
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
    jmethodID method = env->GetMethodID(type, "receiveCallbackMessage", "(ILjava/lang/String;)V");
    if (!method) return;  // NoSuchMethodError stays pending for the caller
    audioCallbackMessageMethod = method;
}
