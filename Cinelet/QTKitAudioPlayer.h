#pragma once
// The window-less audio player: one movie at a time, loaded on the main thread,
// commanded and queried on the Java caller's thread. A loader only starts its movie
// loading; the movie's load-state notification finishes the load on the main thread, and a
// caller waiting for a file load waits for that, never the main thread for the platform.
//
// The movie lives in a MovieSlot: a Java thread takes its own reference for the length of
// one message, so a loader that replaces or releases the movie on the main thread at the
// same moment never frees it under that thread.
//
// The Java side's reference is its handle (Handles<QTKitAudioPlayer>). Exports and
// notifications hold a share for their call; queued loaders hold none, and once the handle
// is released neither a loader nor a notification acts any more.
#include <jni.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GlobalRef.h"
#include "foundation/Types.h"
#include "foundation/URL.h"
#include "movie/DataReference.h"
#include "movie/Movie.h"
#include "movie/MovieSlot.h"

namespace platform::ui {
struct Notification;
}

class QTKitAudioPlayer : public std::enable_shared_from_this<QTKitAudioPlayer> {
public:
    // A new player for the Java object `caller`, subscribed to the movie notifications.
    static std::shared_ptr<QTKitAudioPlayer> initForJNI(JNIEnv* env, jobject caller);

    ~QTKitAudioPlayer();  // dealloc

    jint sendMessage(jint message, jobject content, JNIEnv* env, bool isEventDispatchThread);
    void updateStatus(const platform::ui::Notification& notification);

    static platform::String getTypeAsFilename(jint message);

    // Wakes the caller waiting for a file load once the last holder lets go of it: the
    // load finished or failed, was replaced, or never ran.
    class LoadWaiter;

    QTKitAudioPlayer(JNIEnv* env, jobject caller);
    QTKitAudioPlayer(const QTKitAudioPlayer&) = delete;
    QTKitAudioPlayer& operator=(const QTKitAudioPlayer&) = delete;

private:
    enum class Source { File, URL, Data };
    // The movie a loader made, until its load finished: where it came from (for the log).
    struct Loading {
        std::weak_ptr<platform::movie::Movie> movie;
        Source source;
        std::string origin;
        std::shared_ptr<LoadWaiter> waiter;
    };

    void loadMovieFromFile(const platform::String& path, std::shared_ptr<LoadWaiter> waiter);
    void loadMovieFromURL(const std::optional<platform::URL>& url);
    void loadMovieFromData(const platform::movie::DataReference& data);
    // What every loader does once it has its movie (or none and the error).
    void loaded(std::shared_ptr<platform::movie::Movie> movie,
                const std::optional<platform::movie::MovieError>& error, Loading loading);
    void dropMovie();
    void startIfRequested(const std::shared_ptr<platform::movie::Movie>& movie, bool logVolume);
    // Not released yet: the Java side's handle still finds this player.
    bool live() const;
    void finishLoad(const void* sender);
    std::optional<Loading> takeLoading(const platform::movie::Movie* only);
    void logLoadError(const Loading& loading, const platform::movie::MovieError& error) const;
    // Queues a loader on the main thread, to run only while the player is live; false when
    // there is no main thread.
    template <typename Loader>
    bool onMainThread(Loader loader, bool waitUntilDone);

    jint setPosition(const std::shared_ptr<platform::movie::Movie>& movie, JNIEnv* env,
                     jobject content);
    jint setVolume(const std::shared_ptr<platform::movie::Movie>& movie, JNIEnv* env,
                   jobject content);

    GlobalRef jref;
    std::atomic<float> currentVolume{0.0f};
    platform::movie::MovieSlot movie;
    std::atomic<bool> playreq{false};
    std::mutex loadingLock_;  // loading_, origin_
    std::optional<Loading> loading_;
    std::string origin_;  // where the current movie came from
};
