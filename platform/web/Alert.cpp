#include "web/Alert.h"

#include <gtk/gtk.h>

#include <vector>

#include "foundation/Text.h"

namespace platform::web {
namespace {

// One alert's own modal loop.
struct Run {
    GMainLoop* loop;
    const void* owner;
    gint response = GTK_RESPONSE_NONE;
};

// Main thread only: the owner of alerts opened now, and the alerts running (innermost last).
const void* currentOwner = nullptr;
std::vector<Run*> running;

}  // namespace

AlertOwnerScope::AlertOwnerScope(const void* owner) : previous_(currentOwner) {
    currentOwner = owner;
}

AlertOwnerScope::~AlertOwnerScope() {
    currentOwner = previous_;
}

void dismissAlertsOf(const void* owner) {
    for (Run* run : running) {
        if (run->owner != owner) continue;
        run->response = GTK_RESPONSE_CANCEL;
        g_main_loop_quit(run->loop);
    }
}

int runModalAlert(const String& messageText, const String& informativeText,
                  const std::optional<String>& alternateButton) {
    std::string title = toUtf8(messageText);
    std::string info = toUtf8(informativeText);
    // "%s" keeps the texts literal: a percent sign in a page's message is not a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_NONE, "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", info.c_str());
    if (alternateButton) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(*alternateButton).c_str(),
                              GTK_RESPONSE_CANCEL);
    }
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // Return presses OK, the default button, in an alert and in a confirm alike.
    gtk_widget_grab_focus(ok);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // A modal alert takes the keyboard, with or without a window manager to hand it over.
    g_signal_connect(dialog, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) {
                         gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
                         return FALSE;
                     }),
                     nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Our own modal loop: gtk_dialog_run would leave and retake GDK's lock, which the
    // backend's callbacks that lead here do not hold.
    Run run{g_main_loop_new(nullptr, FALSE), currentOwner};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, Run* run) {
                         run->response = response;
                         g_main_loop_quit(run->loop);
                     }),
                     &run);
    gtk_widget_show(dialog);
    running.push_back(&run);
    g_main_loop_run(run.loop);
    std::erase(running, &run);
    g_main_loop_unref(run.loop);
    gtk_widget_destroy(dialog);
    return run.response == GTK_RESPONSE_OK ? 1 : 0;
}

}  // namespace platform::web
