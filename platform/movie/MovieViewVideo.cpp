/*
 * Puts a movie's video on screen and passes keys and menu clicks on it to the view. The output
 * makes a gtksink, then moves to the main thread, where the video area takes the sink's widget
 * into its event box in place of the previous one. The wanted aspect setting is shared with the
 * sink's change handler through an atomic, as that handler can run on a streaming thread.
 */
#include "log/SystemLog.h"
#include "movie/MovieViewWidgets.h"

namespace platform::movie {

VideoArea::VideoArea(MovieView& view) : view_(view), box_(gtk_event_box_new()) {
    gtk_style_context_add_class(gtk_widget_get_style_context(box_), "movie-video");
    gtk_widget_set_hexpand(box_, TRUE);
    gtk_widget_set_vexpand(box_, TRUE);
    gtk_widget_set_can_focus(box_, TRUE);
    gtk_widget_add_events(box_, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
    connectWidgetSignal(box_, "button-press-event", G_CALLBACK(onButtonPress), this);
    connectWidgetSignal(box_, "key-press-event", G_CALLBACK(onKeyPress), this);
}

VideoArea::~VideoArea() {
    clear();
}

void VideoArea::adopt(GstElement* sink, GtkWidget* video) {
    clear();
    sink_ = GObjectRef<GstElement>::retain(sink);
    video_ = GObjectRef<GtkWidget>::retain(video);
    aspectWish_ = new std::atomic<bool>(view_.preservesAspectRatio());
    // The connection deletes the wish when its closure is finalized, so a handler still running
    // during a disconnect can finish with it.
    g_signal_connect_data(
        sink, "notify::force-aspect-ratio", G_CALLBACK(onAspectChanged), aspectWish_,
        [](gpointer wish, GClosure*) { delete static_cast<std::atomic<bool>*>(wish); },
        GConnectFlags(0));
    gtk_widget_set_hexpand(video, TRUE);
    gtk_widget_set_vexpand(video, TRUE);
    gtk_container_add(GTK_CONTAINER(box_), video);
    gtk_widget_show(video);
    setPreservesAspectRatio(view_.preservesAspectRatio());
}

void VideoArea::clear() {
    // The box may already be destroyed; that unparented the video widget, which our reference
    // keeps alive, so the test fails and box_ is not used.
    if (video_.get() && gtk_widget_get_parent(video_.get()) == box_) {
        gtk_container_remove(GTK_CONTAINER(box_), video_.get());
    }
    video_.reset();
    if (sink_.get()) g_signal_handlers_disconnect_by_data(sink_.get(), aspectWish_);
    aspectWish_ = nullptr;
    sink_.reset();
}

void VideoArea::setPreservesAspectRatio(bool preserve) {
    // Stored before the sink is set: otherwise onAspectChanged would find the old wish and undo
    // the change.
    if (aspectWish_) *aspectWish_ = preserve;
    if (sink_.get())
        g_object_set(sink_.get(), "force-aspect-ratio", preserve ? TRUE : FALSE, nullptr);
    // A paused movie draws no new frame by itself.
    if (video_.get()) gtk_widget_queue_draw(video_.get());
}

void VideoArea::onAspectChanged(GObject* sink, GParamSpec*, gpointer wish) {
    gboolean now = FALSE;
    g_object_get(sink, "force-aspect-ratio", &now, nullptr);
    bool wanted = *static_cast<std::atomic<bool>*>(wish);
    // Setting the property notifies again from in here; the nested call finds both values equal
    // and stops.
    if (bool(now) != wanted)
        g_object_set(sink, "force-aspect-ratio", wanted ? TRUE : FALSE, nullptr);
}

gboolean VideoArea::onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
    auto& area = *static_cast<VideoArea*>(self);
    gtk_widget_grab_focus(widget);
    // GTK reports a double click as a further event of another type, so the menu opens on plain
    // presses only.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) return FALSE;
    MouseEvent mouse{static_cast<int>(event->button), event->x, event->y};
    GtkWidget* menu = area.view_.menuForEvent(mouse);
    if (menu) gtk_menu_popup_at_pointer(GTK_MENU(menu), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

gboolean VideoArea::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto& area = *static_cast<VideoArea*>(self);
    KeyEvent key{virtualKeyCode(event->keyval), false};
    return area.view_.keyDown(key) ? TRUE : FALSE;
}

_GstElement* MovieViewVideoOutput::makeVideoSink() {
    GstElement* sink = gst_element_factory_make("gtksink", nullptr);
    if (!sink) {
        NSLog("Movie view: no gtksink element; video is not shown");
        return nullptr;
    }
    gst_object_ref_sink(sink);
    bool adopted = false;
    // The captured locals stay valid because onMainThread waits; view_ is read over there because
    // detach() clears it on that thread.
    onMainThread([this, sink, &adopted] {
        if (!view_) return;
        GtkWidget* video = nullptr;
        g_object_get(sink, "widget", &video, nullptr);
        if (!video) return;
        view_->ensureWidgets();
        view_->widgets_->video.adopt(sink, video);
        // g_object_get handed out a new reference; adopt() has taken its own.
        g_object_unref(video);
        adopted = true;
    });
    if (!adopted) {
        // No view to show it in: the movie gets its fake sink instead of a stray window.
        gst_object_unref(sink);
        return nullptr;
    }
    return sink;
}

}  // namespace platform::movie
