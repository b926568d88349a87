/*
 * Cleans a multi-line text once, then walks it by line breaks and hands the renderer each line
 * that is not blank.
 */
#include "printing/dibujo/lineas_centradas.h"

#include <string>

#include "platform/texto.h"
#include "printing/escpos/limpieza.h"

namespace tarvo {

void centrarLineasTicket(GDITicketRenderer& r, std::string_view texto, GDITicketRenderer::Fuente f) {
  const auto limpio = limpiarTextoTicket(texto, true);
  // A view into `limpio`, which must stay alive until the loop ends.
  std::string_view resto = limpio;
  while (true) {
    const auto fin = resto.find('\n');
    if (auto linea = recortarEspacios(resto.substr(0, fin)); !linea.empty()) r.drawCentered(linea, f);
    if (fin == std::string_view::npos) break;
    resto.remove_prefix(fin + 1);
  }
}

}  // namespace tarvo
