/*
 * Cuts a list into names by moving a view from separator to separator, copying just the names it
 * keeps.
 */
#include "platform/impresion/lista_impresoras.h"

#include "platform/texto.h"

namespace tarvo::impresion {

std::vector<std::string> analizarListaImpresoras(std::string_view texto, char separador) {
  std::vector<std::string> nombres;
  while (!texto.empty()) {
    auto fin = texto.find(separador);
    std::string_view parte = texto.substr(0, fin);
    // With no separator left the view is emptied, which ends the loop.
    texto = fin == std::string_view::npos ? std::string_view{} : texto.substr(fin + 1);
    if (parte = recortarEspacios(parte); !parte.empty()) nombres.emplace_back(parte);
  }
  return nombres;
}

}  // namespace tarvo::impresion
