/*
 * The controller bar: a play button, a position slider, a time label and a volume slider, driven
 * by whichever movie the view holds at the moment. Data flows two ways: refresh() copies the
 * movie's state into the widgets, on a timer and after a click, while the signal handlers turn
 * user actions into commands on the movie. The dragging_ flag keeps the two apart on the position
 * slider. No movie is kept here between calls, so a replaced one is picked up at the next refresh.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "movie/Movie.h"
#include "movie/MovieViewWidgets.h"

namespace platform::movie {
namespace {

constexpr std::chrono::milliseconds kRefreshInterval{200};

// "m:ss", or "h:mm:ss" from an hour on; "--:--" for a time not known.
std::string clockText(double seconds, bool known) {
    if (!known || seconds < 0) return "--:--";
    // Fractions are cut off, not rounded, so 59.9 s still reads "0:59".
    long whole = static_cast<long>(seconds);
    char text[32];
    if (whole >= 3600) {
        // 3725 s gives 1 hour, 62 % 60 = 2 minutes and 5 seconds: "1:02:05".
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

GtkWidget* slider(double max, int width) {
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0.0, max, 0.01);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    // Without focus the sliders take no key presses, which stay with the rest of the view.
    gtk_widget_set_can_focus(scale, FALSE);
    gtk_widget_set_size_request(scale, width, -1);
    gtk_widget_set_valign(scale, GTK_ALIGN_CENTER);
    return scale;
}

}  // namespace

ControllerBar::ControllerBar(MovieView& view)
    : view_(view),
      bar_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6)),
      play_(gtk_button_new()),
      playImage_(
          gtk_image_new_from_icon_name("media-playback-start-symbolic", GTK_ICON_SIZE_BUTTON)),
      pauseImage_(
          gtk_image_new_from_icon_name("media-playback-pause-symbolic", GTK_ICON_SIZE_BUTTON)),
      position_(slider(1.0, 60)),
      time_(gtk_label_new("--:-- / --:--")),
      volume_(slider(1.0, 70)) {
    gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "movie-controller");
    // The button holds only the image it currently shows and lets go of the other. These
    // references keep both alive through the swaps in refresh(); the destructor gives them back.
    g_object_ref_sink(playImage_);
    g_object_ref_sink(pauseImage_);
    gtk_button_set_image(GTK_BUTTON(play_), playImage_);
    gtk_button_set_relief(GTK_BUTTON(play_), GTK_RELIEF_NONE);
    gtk_widget_set_can_focus(play_, FALSE);
    gtk_widget_set_tooltip_text(play_, "Play");
    gtk_widget_set_hexpand(position_, TRUE);
    gtk_range_set_value(GTK_RANGE(volume_), 1.0);
    gtk_widget_set_tooltip_text(volume_, "Volume");

    gtk_box_pack_start(GTK_BOX(bar_), play_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar_), position_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(bar_), time_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar_), volume_, FALSE, FALSE, 0);

    connectWidgetSignal(play_, "clicked", G_CALLBACK(onPlayClicked), this);
    // GTK emits "change-value" for the user's scroll actions and not for gtk_range_set_value, so
    // refresh() can move the sliders without causing a seek or a volume change.
    connectWidgetSignal(position_, "change-value", G_CALLBACK(onSeek), this);
    connectWidgetSignal(position_, "button-press-event", G_CALLBACK(onSliderPress), this);
    connectWidgetSignal(position_, "button-release-event", G_CALLBACK(onSliderRelease), this);
    connectWidgetSignal(volume_, "change-value", G_CALLBACK(onVolume), this);
    // Shown and hidden by the view only, not by a window's show-all.
    gtk_widget_show_all(bar_);
    gtk_widget_set_no_show_all(bar_, TRUE);
    timer_ = ui::scheduleTimer(kRefreshInterval, true, [this] { refresh(); });
}

ControllerBar::~ControllerBar() {
    // The timer's callback uses this object and its images, so it goes first.
    timer_.reset();
    g_object_unref(playImage_);
    g_object_unref(pauseImage_);
}

void ControllerBar::refresh() {
    // One reference serves the whole refresh: the values shown belong to the same movie, even when
    // another thread replaces it meanwhile.
    auto movie = view_.movie();
    double duration = 0, position = 0;
    bool hasDuration = movie && QTGetTimeInterval(movie->duration(), &duration);
    bool hasPosition = movie && QTGetTimeInterval(movie->currentTime(), &position);
    bool playing = movie && movie->rate() != 0.0f;

    gtk_widget_set_sensitive(position_, hasDuration && duration > 0);
    // While the user holds the slider, neither its range nor its value is touched, or the timer
    // would pull it back to the playing position.
    if (!dragging_) {
        // The range comes before the value, since GTK clamps a value to the current range: after a
        // 10 s movie, a position of 30 s in a 60 s one would otherwise end at 10. With no known
        // duration the range is a placeholder of 1.
        gtk_range_set_range(GTK_RANGE(position_), 0.0,
                            hasDuration && duration > 0 ? duration : 1.0);
        gtk_range_set_value(GTK_RANGE(position_), hasPosition ? position : 0.0);
    }
    std::string text = clockText(position, hasPosition) + " / " + clockText(duration, hasDuration);
    // The label is set only when its text differs, which spares a new layout at most ticks.
    if (text != gtk_label_get_text(GTK_LABEL(time_)))
        gtk_label_set_text(GTK_LABEL(time_), text.c_str());

    if (playing != showsPause_) {
        showsPause_ = playing;
        gtk_button_set_image(GTK_BUTTON(play_), playing ? pauseImage_ : playImage_);
        gtk_widget_set_tooltip_text(play_, playing ? "Pause" : "Play");
    }
    if (movie) {
        // A gain above 1.0 shows as a full slider; the movie's own volume is not changed by this.
        gtk_range_set_value(GTK_RANGE(volume_), std::clamp(movie->volume(), 0.0f, 1.0f));
    }
}

void ControllerBar::onPlayClicked(GtkButton*, gpointer self) {
    auto& bar = *static_cast<ControllerBar*>(self);
    bar.view_.playOrPause();
    bar.refresh();
}

gboolean ControllerBar::onSeek(GtkRange* range, GtkScrollType, gdouble value, gpointer self) {
    auto& bar = *static_cast<ControllerBar*>(self);
    if (auto movie = bar.view_.movie()) {
        GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
        double upper = gtk_adjustment_get_upper(adjustment);
        // GTK passes the raw value, which may lie outside the range: 65 on a 60 s movie seeks to
        // 60. The slider's units are seconds, as set in refresh(), and each step of a drag asks
        // for a seek.
        movie->setCurrentTime(QTMakeTimeWithTimeInterval(std::clamp(value, 0.0, upper)));
    }
    return FALSE;  // the slider moves to where it was dragged
}

gboolean ControllerBar::onVolume(GtkRange*, GtkScrollType, gdouble value, gpointer self) {
    auto& bar = *static_cast<ControllerBar*>(self);
    if (auto movie = bar.view_.movie()) {
        movie->setVolume(static_cast<float>(std::clamp(value, 0.0, 1.0)));
    }
    return FALSE;
}

gboolean ControllerBar::onSliderPress(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<ControllerBar*>(self)->dragging_ = true;
    // FALSE passes the event on, so the slider still handles the press itself.
    return FALSE;
}

gboolean ControllerBar::onSliderRelease(GtkWidget*, GdkEvent*, gpointer self) {
    // From here the next refresh moves the slider to the movie's own position again.
    static_cast<ControllerBar*>(self)->dragging_ = false;
    return FALSE;
}

}  // namespace platform::movie
