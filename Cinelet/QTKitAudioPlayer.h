#pragma once
// The window-less audio player: one movie at a time, loaded on the main thread,
// commanded and queried on the Java caller's thread.
//
// The movie lives in a MovieSlot: a Java thread takes its own reference for the length of
// one message, so a loader that replaces or releases the movie on the main thread at the
// same moment never frees it under that thread.
#include <jni.h>

#include <atomic>
#include <memory>
#include <optional>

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
    // The Java side's reference: the player lives until it is released and every load
    // queued for it has run.
    static QTKitAudioPlayer* initForJNI(JNIEnv* env, jobject caller);
    static void release(QTKitAudioPlayer* player);

    ~QTKitAudioPlayer();  // dealloc

    jint sendMessage(jint message, jobject content, JNIEnv* env, bool isEventDispatchThread);

    static platform::String getTypeAsFilename(jint message);

    QTKitAudioPlayer(JNIEnv* env, jobject caller);
    QTKitAudioPlayer(const QTKitAudioPlayer&) = delete;
    QTKitAudioPlayer& operator=(const QTKitAudioPlayer&) = delete;

private:
    void loadMovieFromFile(const platform::String& path);
    void loadMovieFromURL(const std::optional<platform::URL>& url);
    void loadMovieFromData(const platform::movie::DataReference& data);
    void dropMovie();
    void startIfRequested(const std::shared_ptr<platform::movie::Movie>& movie, bool logVolume);
    void updateStatus(const platform::ui::Notification& notification);
    void failedWhileLoading(const std::shared_ptr<platform::movie::Movie>& current);
    // Queues a loader on the main thread; false when there is no main thread.
    template <typename Loader>
    bool onMainThread(Loader loader, bool waitUntilDone);

    jint setPosition(const std::shared_ptr<platform::movie::Movie>& movie, JNIEnv* env,
                     jobject content);
    jint setVolume(const std::shared_ptr<platform::movie::Movie>& movie, JNIEnv* env,
                   jobject content);

    jobject jref;
    std::atomic<float> currentVolume{0.0f};
    platform::movie::MovieSlot movie;
    std::atomic<bool> playreq{false};
    std::shared_ptr<QTKitAudioPlayer> javaReference_;  // this player, until release
    // Main thread only: where the last URL load came from, and its movie (compared, never
    // followed: the slot owns it).
    std::optional<platform::URL> loadingUrl_;
    const platform::movie::Movie* urlMovie_ = nullptr;
};
