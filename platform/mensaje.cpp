/*
 * Shows a message in a modal GTK dialog and returns once it is closed. When either environment
 * variable is "1", or GTK cannot start, it prints the text to standard error and returns at once.
 */
#include "platform/mensaje.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarvo {

void mostrarMensaje(const std::string& titulo, const std::string& texto, IconoMensaje icono) {
  const char* saltar = std::getenv("TARVO_SALTAR_MENSAJE");
  const char* sinVentana = std::getenv("TARVO_SIN_VENTANA");
  bool usarGtk = !(saltar && std::string(saltar) == "1") && !(sinVentana && std::string(sinVentana) == "1");
  if (usarGtk) {
    // Must be set before GTK starts: settings then stay in memory, with no settings service
    // needed.
    if (!std::getenv("GSETTINGS_BACKEND")) setenv("GSETTINGS_BACKEND", "memory", 0);
    usarGtk = gtk_init_check(nullptr, nullptr);
  }
  if (!usarGtk) {
    std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
    return;
  }
  GtkMessageType tipo = icono == IconoMensaje::Aviso   ? GTK_MESSAGE_WARNING
                        : icono == IconoMensaje::Error ? GTK_MESSAGE_ERROR
                                                       : GTK_MESSAGE_INFO;
  // The text goes in as an argument of "%s", so a percent sign in it is shown as it is.
  GtkWidget* d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, tipo, GTK_BUTTONS_OK, "%s", texto.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
  gtk_dialog_run(GTK_DIALOG(d));
  // The window leaves the screen only as events are handled, so the pending ones are run before
  // returning.
  gtk_widget_destroy(d);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace tarvo
