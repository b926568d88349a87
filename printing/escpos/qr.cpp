#include "printing/escpos/qr.h"

#include "platform/texto.h"
#include "printing/escpos/comandos.h"

namespace tarvo {

std::string buildEscPosQRCode(std::string_view texto) {
  using namespace std::string_view_literals;
  if (recortarEspacios(texto).empty()) return {};
  // pL pH count the data and the three bytes before it; past 0xFFFF they
  // would wrap and the printer would read the rest as commands.
  const std::size_t n = texto.size() + 3;
  if (n > 0xFFFF) return {};
  std::string r;
  r.reserve(texto.size() + 40);
  r.append(escpos::kCentrar);
  r.append("\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"sv);  // model 2
  r.append("\x1D\x28\x6B\x03\x00\x31\x43\x08"sv);      // module of 8 dots
  r.append("\x1D\x28\x6B\x03\x00\x31\x45\x31"sv);      // error correction M
  r.append("\x1D\x28\x6B"sv);
  r.push_back(static_cast<char>(n % 256));
  r.push_back(static_cast<char>(n / 256));
  r.append("\x31\x50\x30"sv);  // store the data
  r.append(texto);
  r.append("\x1D\x28\x6B\x03\x00\x31\x51\x30"sv);  // print the stored symbol
  r.append(escpos::kIzquierda);
  return r;
}

}  // namespace tarvo
