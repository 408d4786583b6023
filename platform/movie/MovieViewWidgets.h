#pragma once
// Inside platform/ only: the movie view's GTK widgets. Everything here lives on the main
// thread.
#include <gst/gst.h>
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "movie/MovieVideoOutput.h"
#include "movie/MovieView.h"
#include "ui/MainThread.h"
#include "ui/MainThreadWork.h"

namespace platform::movie {

// One GObject reference, released with the owner.
template <typename T>
class GObjectRef {
public:
    GObjectRef() = default;
    explicit GObjectRef(T* object) : object_(object) {}  // takes over a reference
    ~GObjectRef() { reset(); }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }

    static GObjectRef retain(T* object) {
        if (object) g_object_ref(object);
        return GObjectRef(object);
    }
    T* get() const { return object_; }
    void reset() {
        if (object_) g_object_unref(object_);
        object_ = nullptr;
    }

private:
    T* object_ = nullptr;
};

// The video: the current movie's sink widget inside an event box of the background
// colour, which takes the keyboard focus and the clicks.
class VideoArea {
public:
    explicit VideoArea(MovieView& view);
    ~VideoArea();
    GtkWidget* widget() const { return box_; }

    // Shows a new movie's sink; done before the sink starts, so that it finds itself
    // inside a window and draws there.
    void adopt(GstElement* sink, GtkWidget* video);
    // Shows nothing (the background colour).
    void clear();
    void setPreservesAspectRatio(bool preserve);

private:
    static gboolean onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static void onAspectChanged(GObject* sink, GParamSpec* property, gpointer wish);

    MovieView& view_;
    GtkWidget* box_;
    GObjectRef<GstElement> sink_;
    // The setting the sink must keep: the pipeline sets its own while it builds the video
    // chain, on a streaming thread, so the sink's change signal puts this one back.
    std::atomic<bool>* aspectWish_ = nullptr;  // owned by the signal connection
    GObjectRef<GtkWidget> video_;
};

// The controller bar: play/pause, position slider, elapsed / total, volume. Follows the
// movie on a timer while it exists.
class ControllerBar {
public:
    explicit ControllerBar(MovieView& view);
    ~ControllerBar();
    GtkWidget* widget() const { return bar_; }
    void refresh();
    void stop() { timer_.reset(); }

private:
    static void onPlayClicked(GtkButton* button, gpointer self);
    static gboolean onSeek(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer self);
    static gboolean onVolume(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer self);
    static gboolean onSliderPress(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean onSliderRelease(GtkWidget* widget, GdkEvent* event, gpointer self);

    MovieView& view_;
    GtkWidget* bar_;
    GtkWidget* play_;
    GtkWidget* playImage_;
    GtkWidget* pauseImage_;
    GtkWidget* position_;
    GtkWidget* time_;
    GtkWidget* volume_;
    bool dragging_ = false;
    bool showsPause_ = false;
    std::unique_ptr<ui::Timer> timer_;
};

// Full screen: the view's video and bar move to a window covering the main screen and
// back.
class MovieViewWidgets;
class FullScreen {
public:
    ~FullScreen();
    bool active() const { return window_ != nullptr; }
    void enter(MovieViewWidgets& widgets);
    void exit(MovieViewWidgets& widgets);

private:
    GtkWidget* window_ = nullptr;
};

// The view's own context menu: play/pause, full screen, mute, controller, aspect ratio.
class ContextMenu {
public:
    ContextMenu(MovieView& view, GtkWidget* attachTo);
    ~ContextMenu();
    // The menu with its items brought up to date.
    GtkWidget* menu();

private:
    static void onPlay(GtkMenuItem* item, gpointer self);
    static void onFullScreen(GtkMenuItem* item, gpointer self);
    static void onMute(GtkCheckMenuItem* item, gpointer self);
    static void onController(GtkCheckMenuItem* item, gpointer self);
    static void onAspect(GtkCheckMenuItem* item, gpointer self);

    MovieView& view_;
    GtkWidget* menu_;
    GtkWidget* play_;
    GtkWidget* fullScreen_;
    GtkWidget* mute_;
    GtkWidget* controller_;
    GtkWidget* aspect_;
    bool updating_ = false;
    float unmutedVolume_ = 1.0f;
};

class MovieViewWidgets {
public:
    explicit MovieViewWidgets(MovieView& view);
    ~MovieViewWidgets();

    // What a host puts into its container. The video and the bar inside it move into an
    // offscreen window whenever it is not inside a window (a sink that starts outside
    // any window opens a window of its own) and into the full-screen window.
    GtkWidget* root() const { return root_.get(); }
    GtkWidget* content() const { return content_; }
    ContextMenu& menu() const { return *menu_; }

    // Moves the video and the bar into `window`, or (null) back to where they belong.
    void placeContent(GtkWidget* window = nullptr);
    // False once the window around the widgets destroyed them; the view then builds
    // new ones when asked for its widget again.
    bool alive() const { return alive_; }

    VideoArea video;
    ControllerBar controller;
    FullScreen fullScreen;

private:
    static void onRootDestroyed(GtkWidget* root, gpointer self);
    static void onHierarchyChanged(GtkWidget* root, GtkWidget* oldToplevel, gpointer self);

    GObjectRef<GtkWidget> root_;
    GtkWidget* content_;  // our own reference, taken in the constructor
    GtkWidget* parking_;  // an offscreen window
    std::unique_ptr<ContextMenu> menu_;
    bool alive_ = true;
};

// Makes a gtksink per movie and puts its widget into the view that owns this output.
class MovieViewVideoOutput : public MovieVideoOutput {
public:
    explicit MovieViewVideoOutput(MovieView* view) : view_(view) {}
    _GstElement* makeVideoSink() override;
    // Main thread only: the view is going away.
    void detach() { view_ = nullptr; }

private:
    MovieView* view_ = nullptr;
};

// The virtual key code of a GDK key value.
unsigned short virtualKeyCode(guint keyval);

// Runs the call on the main thread and waits for it; false when it could not run.
bool onMainThread(const std::function<void()>& call);

// Connects a handler of one of the view's widgets, run as main-thread work: the handlers
// reach the view's subclass (keys, menus) and GTK, and GTK holds GDK's lock as it emits.
inline gulong connectWidgetSignal(gpointer widget, const char* signal, GCallback handler,
                                  gpointer self) {
    return ui::connectMainThreadSignal(widget, signal, handler, self, nullptr,
                                       ui::GdkLock::kHeldByEmitter);
}

}  // namespace platform::movie
