/*
 * Owns the widget tree of a movie view and decides which container holds its content, the video
 * with the bar below it. That content moves between the root a host embeds, an offscreen parking
 * window and the full-screen window, and one method makes each move. Signals on the root trigger a
 * new placement when its surroundings change and mark the widgets dead when it is destroyed.
 */
#include "movie/MovieViewWidgets.h"

namespace platform::movie {
namespace {

// Black behind the video (the letterbox bars) and a plain dark bar below it.
constexpr const char* kStyle =
    ".movie-video { background-color: #000000; }\n"
    ".movie-controller { background-color: #303030; padding: 2px 6px; }\n"
    ".movie-controller label, .movie-controller button { color: #f0f0f0; }\n";

void applyStyle() {
    // The static initializer runs once per process, so further views add no second provider.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)provider;
}

GtkWidget* assemble(GtkWidget* video, GtkWidget* controller) {
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(content), video, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(content), controller, FALSE, FALSE, 0);
    return GTK_WIDGET(g_object_ref_sink(content));
}

bool insideWindow(GtkWidget* widget) {
    // For a widget outside any window, GTK returns its topmost ancestor or the widget itself,
    // hence the second test.
    return gtk_widget_is_toplevel(gtk_widget_get_toplevel(widget));
}

}  // namespace

MovieViewWidgets::MovieViewWidgets(MovieView& view)
    : video(view),
      controller(view),
      root_(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)))),
      content_(assemble(video.widget(), controller.widget())),
      parking_(gtk_offscreen_window_new()) {
    applyStyle();
    gtk_widget_set_name(root_.get(), "movie-view");
    gtk_widget_show_all(content_);
    gtk_widget_show(root_.get());
    // Has to follow show_all, which would show a bar the view wants hidden.
    gtk_widget_set_visible(controller.widget(), view.isControllerVisible());
    video.setPreservesAspectRatio(view.preservesAspectRatio());
    menu_ = std::make_unique<ContextMenu>(view, content_);
    connectWidgetSignal(root_.get(), "destroy", G_CALLBACK(onRootDestroyed), this);
    connectWidgetSignal(root_.get(), "hierarchy-changed", G_CALLBACK(onHierarchyChanged), this);
    gtk_widget_show(parking_);
    placeContent();
}

MovieViewWidgets::~MovieViewWidgets() {
    controller.stop();
    if (alive_) {
        // Disconnected first, since removing and destroying the root below would otherwise call
        // back into this object.
        g_signal_handlers_disconnect_by_data(root_.get(), this);
        fullScreen.exit(*this);
        if (GtkWidget* parent = gtk_widget_get_parent(root_.get())) {
            gtk_container_remove(GTK_CONTAINER(parent), root_.get());
        }
        gtk_widget_destroy(root_.get());
    }
    menu_.reset();
    gtk_widget_destroy(content_);
    g_object_unref(content_);
    gtk_widget_destroy(parking_);
}

void MovieViewWidgets::placeContent(GtkWidget* window) {
    GtkWidget* target = window;
    // A root not yet in a window, or already destroyed, sends the content to parking_.
    if (!target) target = alive_ && insideWindow(root_.get()) ? root_.get() : parking_;
    GtkWidget* parent = gtk_widget_get_parent(content_);
    if (parent == target) return;
    // A widget has one parent at a time; our own reference keeps content_ alive between the two.
    if (parent) gtk_container_remove(GTK_CONTAINER(parent), content_);
    if (target == root_.get()) {
        gtk_box_pack_start(GTK_BOX(target), content_, TRUE, TRUE, 0);
    } else {
        gtk_container_add(GTK_CONTAINER(target), content_);
    }
}

void MovieViewWidgets::onRootDestroyed(GtkWidget*, gpointer self) {
    auto& widgets = *static_cast<MovieViewWidgets*>(self);
    // From here on placeContent() avoids the root, and the destructor skips its teardown.
    widgets.alive_ = false;
    widgets.controller.stop();
}

void MovieViewWidgets::onHierarchyChanged(GtkWidget*, GtkWidget*, gpointer self) {
    auto& widgets = *static_cast<MovieViewWidgets*>(self);
    // In full screen the content stays where it is; FullScreen::exit() places it afterwards.
    if (!widgets.fullScreen.active()) widgets.placeContent();
}

}  // namespace platform::movie
