/*
 * Bounds and cleans ticket text directly on its UTF-8 bytes, without decoding it. Cleaning cuts
 * first and replaces control characters afterwards.
 */
#include "printing/escpos/limpieza.h"

namespace tarvo {

namespace {

bool esContinuacion(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string acotarTextoTicket(std::string_view texto, std::size_t maximo) {
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (esContinuacion(texto[i])) continue;
    // The cut waits for the character after the last allowed one, so a text of exactly `maximo`
    // stays whole and the last character keeps its continuation bytes.
    if (caracteres == maximo) return std::string(texto.substr(0, i)) + "…";
    ++caracteres;
  }
  return std::string(texto);
}

std::string limpiarTextoTicket(std::string_view entrada, bool conSaltos) {
  const std::string texto = acotarTextoTicket(entrada);
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') continue;
    // C2 85 (U+0085) becomes one blank; C2 A1 (¡) is past the range and is kept.
    if (b == 0xC2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) <= 0x9F &&
        esContinuacion(texto[i + 1])) {
      r.push_back(' ');  // a C1 control character, two bytes in UTF-8
      ++i;
    } else if (b == '\n' && conSaltos) {
      r.push_back('\n');
    } else {
      r.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
    }
  }
  return r;
}

}  // namespace tarvo
