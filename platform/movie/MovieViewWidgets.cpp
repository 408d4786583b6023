#include "movie/MovieViewWidgets.h"

namespace platform::movie {
namespace {

// Black behind the video (the letterbox bars) and a plain dark bar below it.
constexpr const char* kStyle =
    "eventbox.movie-video { background-color: #000000; }\n"
    "box.movie-controller { background-color: #303030; padding: 2px 6px; }\n"
    "box.movie-controller label { color: #f0f0f0; }\n";

void applyStyle() {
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
    GtkWidget* root = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(root, "movie-view");
    gtk_box_pack_start(GTK_BOX(root), video, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(root), controller, FALSE, FALSE, 0);
    return GTK_WIDGET(g_object_ref_sink(root));
}

}  // namespace

MovieViewWidgets::MovieViewWidgets(MovieView& view) : video(view), controller(view) {
    applyStyle();
    root_ = GObjectRef<GtkWidget>(assemble(video.widget(), controller.widget()));
    gtk_widget_show_all(root_.get());
    gtk_widget_set_visible(controller.widget(), view.isControllerVisible());
    video.setPreservesAspectRatio(view.preservesAspectRatio());
    menu_ = std::make_unique<ContextMenu>(view, root_.get());
    g_signal_connect(root_.get(), "destroy", G_CALLBACK(onRootDestroyed), this);
}

MovieViewWidgets::~MovieViewWidgets() {
    controller.stop();
    if (!alive_) return;
    fullScreen.exit(root_.get());
    menu_.reset();
    g_signal_handlers_disconnect_by_data(root_.get(), this);
    gtk_widget_destroy(root_.get());
}

void MovieViewWidgets::onRootDestroyed(GtkWidget*, gpointer self) {
    auto& widgets = *static_cast<MovieViewWidgets*>(self);
    widgets.alive_ = false;
    widgets.controller.stop();
}

}  // namespace platform::movie
