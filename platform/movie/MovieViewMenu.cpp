/*
 * Builds a movie view's context menu once and refreshes it from the view and its movie each time
 * it is asked for. Activating an entry calls back into the view or the movie, so the menu keeps no
 * playback state of its own except the volume to restore after a mute. Refreshing the check items
 * can emit the same signal as a user's click, and a shared flag tells the two apart.
 */
#include "movie/Movie.h"
#include "movie/MovieViewWidgets.h"

namespace platform::movie {
namespace {

GtkWidget* item(GtkWidget* menu, const char* label, GCallback handler, gpointer self) {
    GtkWidget* entry = gtk_menu_item_new_with_label(label);
    connectWidgetSignal(entry, "activate", handler, self);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    return entry;
}

// GTK emits "toggled" for a change made by code as well as by the user, so a handler connected
// here has to test updating_.
GtkWidget* check(GtkWidget* menu, const char* label, GCallback handler, gpointer self) {
    GtkWidget* entry = gtk_check_menu_item_new_with_label(label);
    connectWidgetSignal(entry, "toggled", handler, self);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    return entry;
}

void separator(GtkWidget* menu) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
}

}  // namespace

ContextMenu::ContextMenu(MovieView& view, GtkWidget* attachTo)
    : view_(view), menu_(GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))) {
    play_ = item(menu_, "Play", G_CALLBACK(onPlay), this);
    separator(menu_);
    fullScreen_ = item(menu_, "Enter Full Screen", G_CALLBACK(onFullScreen), this);
    separator(menu_);
    mute_ = check(menu_, "Mute", G_CALLBACK(onMute), this);
    controller_ = check(menu_, "Show Controller", G_CALLBACK(onController), this);
    aspect_ = check(menu_, "Keep Aspect Ratio", G_CALLBACK(onAspect), this);
    gtk_widget_show_all(menu_);
    gtk_menu_attach_to_widget(GTK_MENU(menu_), attachTo, nullptr);
}

ContextMenu::~ContextMenu() {
    // Destroying takes the menu apart; the reference sunk in the constructor keeps the pointer
    // valid until the unref.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
}

GtkWidget* ContextMenu::menu() {
    auto movie = view_.movie();
    // Held over the set_active calls below: without it, ticking Mute for a silent movie would run
    // onMute, which would store 0 as the volume to restore.
    updating_ = true;
    gtk_widget_set_sensitive(play_, movie != nullptr);
    gtk_menu_item_set_label(GTK_MENU_ITEM(play_),
                            movie && movie->rate() != 0.0f ? "Pause" : "Play");
    gtk_menu_item_set_label(GTK_MENU_ITEM(fullScreen_),
                            view_.isInFullScreenMode() ? "Exit Full Screen" : "Enter Full Screen");
    gtk_widget_set_sensitive(mute_, movie != nullptr);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(mute_), movie && movie->volume() == 0.0f);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(controller_), view_.isControllerVisible());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(aspect_), view_.preservesAspectRatio());
    updating_ = false;
    return menu_;
}

void ContextMenu::onPlay(GtkMenuItem*, gpointer self) {
    static_cast<ContextMenu*>(self)->view_.playOrPause();
}

void ContextMenu::onFullScreen(GtkMenuItem*, gpointer self) {
    auto& view = static_cast<ContextMenu*>(self)->view_;
    if (view.isInFullScreenMode()) {
        view.exitFullScreenMode();
    } else {
        view.enterFullScreenMode();
    }
}

void ContextMenu::onMute(GtkCheckMenuItem* item, gpointer self) {
    auto& menu = *static_cast<ContextMenu*>(self);
    auto movie = menu.view_.movie();
    if (menu.updating_ || !movie) return;
    if (gtk_check_menu_item_get_active(item)) {
        // Read before the volume is set to 0: a movie at 0.4 goes silent here and returns to 0.4
        // when the tick is cleared.
        menu.unmutedVolume_ = movie->volume();
        movie->setVolume(0.0f);
    } else {
        // A stored 0 would leave the movie silent after unmuting, so full volume stands in for it.
        movie->setVolume(menu.unmutedVolume_ > 0.0f ? menu.unmutedVolume_ : 1.0f);
    }
}

void ContextMenu::onController(GtkCheckMenuItem* item, gpointer self) {
    auto& menu = *static_cast<ContextMenu*>(self);
    if (!menu.updating_) menu.view_.setControllerVisible(gtk_check_menu_item_get_active(item));
}

void ContextMenu::onAspect(GtkCheckMenuItem* item, gpointer self) {
    auto& menu = *static_cast<ContextMenu*>(self);
    if (!menu.updating_) menu.view_.setPreservesAspectRatio(gtk_check_menu_item_get_active(item));
}

}  // namespace platform::movie
