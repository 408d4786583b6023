#include "web/Alert.h"

#include <gtk/gtk.h>

#include "foundation/Text.h"

namespace platform::web {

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
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK ? 1 : 0;
}

}  // namespace platform::web
