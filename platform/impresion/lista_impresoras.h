#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::impresion {

// Printer names out of a list as a tool prints it, one per `separador`:
// blanks, CR and LF trimmed off each, empty ones dropped, order kept.
std::vector<std::string> analizarListaImpresoras(std::string_view texto, char separador = '\n');

}  // namespace tarvo::impresion
