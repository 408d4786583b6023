/*
 * Joins the movie kept in movie_ with the GTK widgets that show and control it. The widgets are
 * built on first need, by widget() or on entering full screen, and every step that touches them
 * from here is sent through onMainThread(), apart from menuForEvent(). Steps other than those two
 * check live() first and do nothing without widgets.
 */
#include "movie/MovieView.h"

#include "movie/Movie.h"
#include "movie/MovieViewWidgets.h"

namespace platform::movie {

// Callers such as widget() read locals that their lambda fills, so they count on the call having
// finished when this returns.
bool onMainThread(const std::function<void()>& call) {
    return ui::performOnMainThread(call, true);
}

MovieView::MovieView() : videoOutput_(std::make_shared<MovieViewVideoOutput>(this)) {}

MovieView::~MovieView() {
    // The movie stops before its video widget goes, or its sink would find its window
    // closed under it.
    setMovie(nullptr);
    destroyWidgets();
}

void MovieView::destroyWidgets() {
    onMainThread([this] {
        // The output is shared and a movie may hold it longer than the view lives, so it is
        // detached before the widgets go.
        videoOutput_->detach();
        widgets_.reset();
    });
}

bool MovieView::live() const {
    return widgets_ && widgets_->alive();
}

void MovieView::ensureWidgets() {
    // Widgets can exist and yet no longer be alive; such a set is dropped here and built afresh.
    if (widgets_ && !widgets_->alive()) widgets_.reset();
    if (!widgets_) {
        widgets_ = std::make_unique<MovieViewWidgets>(*this);
    }
}

_GtkWidget* MovieView::widget() {
    GtkWidget* root = nullptr;
    onMainThread([this, &root] {
        ensureWidgets();
        root = widgets_->root();
    });
    return root;
}

std::shared_ptr<MovieVideoOutput> MovieView::videoOutput() const {
    return videoOutput_;
}

void MovieView::setMovie(std::shared_ptr<Movie> movie) {
    // Noted before the exchange, because `movie` is empty once it has been moved from.
    bool empty = movie == nullptr;
    std::shared_ptr<Movie> previous = movie_.exchange(std::move(movie));
    onMainThread([this, empty] {
        if (!live()) return;
        if (empty) widgets_->video.clear();
        widgets_->controller.refresh();
    });
    // `previous` is released here, once the widgets have been brought up to date.
}

std::shared_ptr<Movie> MovieView::movie() const {
    return movie_.load();
}

void MovieView::pause() {
    if (auto current = movie()) current->stop();
    onMainThread([this] {
        if (live()) widgets_->controller.refresh();
    });
}

void MovieView::playOrPause() {
    auto current = movie();
    if (!current) return;
    // The rate is also 0 while a movie buffers or seeks, so a press at that moment asks it to
    // play, not to pause.
    if (current->rate() != 0.0f) {
        pause();
    } else {
        current->play();
    }
}

void MovieView::setControllerVisible(bool visible) {
    // Stored before the widgets are looked for, so isControllerVisible() answers with the new
    // value even when none are built.
    controllerVisible_ = visible;
    onMainThread([this, visible] {
        if (live()) gtk_widget_set_visible(widgets_->controller.widget(), visible);
    });
}

void MovieView::setPreservesAspectRatio(bool preserve) {
    preservesAspectRatio_ = preserve;
    onMainThread([this, preserve] {
        if (live()) widgets_->video.setPreservesAspectRatio(preserve);
    });
}

bool MovieView::isInFullScreenMode() const {
    bool active = false;
    // Stays false when there are no widgets.
    onMainThread([this, &active] { active = live() && widgets_->fullScreen.active(); });
    return active;
}

void MovieView::enterFullScreenMode() {
    onMainThread([this] {
        ensureWidgets();
        widgets_->fullScreen.enter(*widgets_);
    });
}

void MovieView::exitFullScreenMode() {
    onMainThread([this] {
        if (live()) widgets_->fullScreen.exit(*widgets_);
    });
}

bool MovieView::keyDown(const KeyEvent& event) {
    // Outside full screen Escape is reported as not handled, so others can still use it.
    if (event.keyCode == kKeyCodeEscape && isInFullScreenMode()) {
        exitFullScreenMode();
        return true;
    }
    return false;
}

// Reads widgets_ directly, without onMainThread(), so it must be called on the main thread.
_GtkWidget* MovieView::menuForEvent(const MouseEvent&) {
    return live() ? widgets_->menu().menu() : nullptr;
}

}  // namespace platform::movie
