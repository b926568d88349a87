#include "printing/escpos/limpieza.h"

namespace tarvo {

std::string limpiarTextoTicket(std::string_view texto, bool conSaltos) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') continue;
    if (b == '\n' && conSaltos) {
      r.push_back('\n');
    } else {
      r.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
    }
  }
  return r;
}

}  // namespace tarvo
