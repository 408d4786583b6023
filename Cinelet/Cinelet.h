#pragma once
// The video view: a movie view that the component bridge shows inside the Java
// Cinelet's Canvas. Commands arrive as bridge messages on the main thread; queries come
// through sendMessage on the Java caller's thread.
//
// The Java side's reference is its handle (Handles<Cinelet>); a query and a notification
// hold a share for their call. The last share destroys the view on the main thread, after
// the main-thread work that let it go, since its widgets live there.
#include <jni.h>

#include <atomic>
#include <memory>
#include <optional>

#include "GlobalRef.h"
#include "foundation/Types.h"
#include "movie/Movie.h"
#include "movie/MovieView.h"
#include "ui/Component.h"
#include "ui/MainThread.h"
#include "ui/NotificationCenter.h"

// The Java class's receiveCallbackMessage (ILjava/lang/String;)V; 0 until initJavaMethods.
extern jmethodID compCallbackMessageMethod;

class Cinelet final : public platform::ui::AWTCocoaComponent, public platform::movie::MovieView {
public:
    // A new view for the Java object `caller`, subscribed to the movie notifications. Its
    // last share destroys it on the main thread, after the work that let it go.
    static std::shared_ptr<Cinelet> initForJNI(JNIEnv* env, jobject caller);

    void awtMessage(int message, jobject content, JNIEnv* env) override;
    _GtkWidget* componentWidget() override { return widget(); }
    jint sendMessage(int message, jobject content, JNIEnv* env);

    bool acceptsFirstResponder() const { return true; }
    bool keyDown(const platform::movie::KeyEvent& event) override;
    _GtkWidget* menuForEvent(const platform::movie::MouseEvent& event) override;
    void updateStatus(const platform::ui::Notification& notification);

    bool loadMovieFromFile(const platform::String& path);
    bool loadMovieFromURL(const platform::String& text);
    bool loadMovieFromData(const std::optional<platform::Data>& data);
    bool loadMovie(std::shared_ptr<platform::movie::Movie> movie,
                   const std::optional<platform::movie::MovieError>& error);

private:
    friend struct platform::ui::MainThreadDeleter;
    Cinelet(JNIEnv* env, jobject caller);
    ~Cinelet() override;  // dealloc

    void play();
    void setFullScreen(bool enter);
    void beginLoad();  // clears both flags and pauses the movie being replaced

    GlobalRef jref;
    std::atomic<bool> enableContextMenu{true};
    std::atomic<bool> canplay{false};
    std::atomic<bool> playreq{false};
};
