#include "movie/MovieViewWidgets.h"

namespace platform::movie {
namespace {

// The main screen: the primary monitor, else the first one.
GdkRectangle mainScreenArea() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
    return area;
}

// The keyboard goes to the window now in front, also on a screen without a window
// manager to hand it over.
gboolean takeFocus(GtkWidget* window, GdkEvent*, gpointer) {
    if (GdkWindow* gdk = gtk_widget_get_window(window)) gdk_window_focus(gdk, GDK_CURRENT_TIME);
    return FALSE;
}

}  // namespace

FullScreen::~FullScreen() {
    if (window_) gtk_widget_destroy(window_);
}

void FullScreen::enter(MovieViewWidgets& widgets) {
    if (window_) return;
    GdkRectangle area = mainScreenArea();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Movie");
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    // Placed and sized by hand too, for a screen without a window manager.
    gtk_window_move(GTK_WINDOW(window_), area.x, area.y);
    gtk_window_set_default_size(GTK_WINDOW(window_), area.width, area.height);
    gtk_window_fullscreen(GTK_WINDOW(window_));
    widgets.placeContent(window_);
    connectWidgetSignal(window_, "map-event", G_CALLBACK(takeFocus), nullptr);
    gtk_widget_show(window_);  // the controller bar stays as it was
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(widgets.video.widget());
}

void FullScreen::exit(MovieViewWidgets& widgets) {
    if (!window_) return;
    GtkWidget* window = window_;
    window_ = nullptr;
    widgets.placeContent();  // back into the host's window, or parked
    gtk_widget_destroy(window);
    GtkWidget* host = gtk_widget_get_toplevel(widgets.root());
    if (gtk_widget_is_toplevel(host) && gtk_widget_get_mapped(host)) {
        takeFocus(host, nullptr, nullptr);
        gtk_widget_grab_focus(widgets.video.widget());
    }
}

}  // namespace platform::movie
