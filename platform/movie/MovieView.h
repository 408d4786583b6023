#pragma once
// The movie view: a GTK widget tree that shows one movie's video, scaled with its aspect
// ratio kept (letterboxed on the background colour) or stretched, above a controller bar
// (play/pause, a position slider that seeks, elapsed and total time, volume). It can move
// its video to a full-screen window on the main screen and back. Subclasses change the
// key handling and the context menu.
//
// Threads: the widgets live on the main thread; every operation but movie() runs there.
// movie() may be called from any thread and returns a reference of its own, so a movie
// stays alive while a caller uses it even when the main thread replaces it meanwhile.
#include <atomic>
#include <memory>

#include "movie/MovieSlot.h"

struct _GtkWidget;

namespace platform::movie {

class MovieVideoOutput;
class MovieViewWidgets;
class MovieViewVideoOutput;

struct KeyEvent {
    unsigned short keyCode = 0;  // virtual key code: 53 is Escape
    bool repeat = false;
};

struct MouseEvent {
    int button = 0;  // 1 left, 2 middle, 3 right
    double x = 0, y = 0;
};

// Virtual key codes (the US keyboard's layout numbering).
inline constexpr unsigned short kKeyCodeEscape = 53;
inline constexpr unsigned short kKeyCodeUnknown = 0xFFFF;

class MovieView {
public:
    MovieView();
    virtual ~MovieView();
    MovieView(const MovieView&) = delete;
    MovieView& operator=(const MovieView&) = delete;

    // The top widget (built on first use) for a container of the host's; the view keeps
    // its own reference to it and takes it back when the host lets go of it.
    _GtkWidget* widget();

    // Hand this to the movie constructors so that the movie's video shows in this view.
    std::shared_ptr<MovieVideoOutput> videoOutput() const;

    // Holds the movie and drops the previous one; null empties the view.
    void setMovie(std::shared_ptr<Movie> movie);
    std::shared_ptr<Movie> movie() const;

    // Stops playback, keeping the position.
    void pause();
    // What the play button does: pauses a playing movie, plays one that is not.
    void playOrPause();

    void setControllerVisible(bool visible);
    bool isControllerVisible() const { return controllerVisible_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isEditable() const { return editable_; }
    void setPreservesAspectRatio(bool preserve);
    bool preservesAspectRatio() const { return preservesAspectRatio_; }

    bool isInFullScreenMode() const;
    void enterFullScreenMode();  // on the main screen
    void exitFullScreenMode();

    // Called for each key press on the view; true when handled (nothing else sees it).
    // The view's own: Escape leaves full screen; other keys are left to the widgets.
    virtual bool keyDown(const KeyEvent& event);

    // The menu offered on a right click, owned by the view; null offers none.
    virtual _GtkWidget* menuForEvent(const MouseEvent& event);

protected:
    // Tears the widgets down on the main thread; subclasses whose overrides the widgets
    // call must do so first in their destructor.
    void destroyWidgets();

private:
    bool live() const;     // main thread: the widgets exist and were not destroyed
    void ensureWidgets();  // main thread

    friend class MovieViewWidgets;
    friend class MovieViewVideoOutput;

    MovieSlot movie_;
    std::unique_ptr<MovieViewWidgets> widgets_;  // main thread only
    std::shared_ptr<MovieViewVideoOutput> videoOutput_;
    // Read by any thread, applied to the widgets on the main thread.
    std::atomic<bool> controllerVisible_{true};
    std::atomic<bool> editable_{true};
    std::atomic<bool> preservesAspectRatio_{true};
};

}  // namespace platform::movie
