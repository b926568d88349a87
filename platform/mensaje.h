#pragma once
// The system message box: a GTK dialog when a display is there, else the
// text on standard error. TARVO_SALTAR_MENSAJE=1 never blocks (tests).
#include <string>

namespace tarvo {

enum class IconoMensaje { Info, Aviso, Error };

void mostrarMensaje(const std::string& titulo, const std::string& texto, IconoMensaje icono);

}  // namespace tarvo
