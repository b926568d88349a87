/*
 * Masks the given tokens in a copy of the text, one after another.
 */
#include "sync/salida/redaccion.h"

namespace tarvo::sync::salida {

std::string redactarTokens(std::string texto, const std::vector<std::string>& tokens) {
  for (const auto& t : tokens) {
    if (t.empty()) continue;
    // Resumes past the inserted mark, so a token found inside the mark cannot loop forever.
    for (auto pos = texto.find(t); pos != std::string::npos; pos = texto.find(t, pos + std::string_view(kRedactado).size()))
      texto.replace(pos, t.size(), kRedactado);
  }
  return texto;
}

}  // namespace tarvo::sync::salida
