/*
 * Reads the stored margins leniently: it starts from the defaults and replaces only the members it
 * can use, so a damaged setting still gives a printable page.
 */
#include "printing/dibujo/margenes.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

#include "platform/texto.h"

namespace tarvo {

MargenesJSON parseMargenes(std::string_view texto) {
  MargenesJSON m;
  if (texto.empty()) return m;
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  auto j = nlohmann::ordered_json::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return m;
  const std::pair<const char*, int64_t*> campos[] = {
      {"arriba", &m.Arriba}, {"abajo", &m.Abajo}, {"izquierda", &m.Izquierda}, {"derecha", &m.Derecha}};
  // In the text's order: of two spellings of one key, the later counts.
  for (const auto& [clave, valor] : j.items()) {
    for (const auto& [nombre, campo] : campos) {
      if (!igualSinMayusculas(clave, nombre)) continue;
      if (valor.is_number_unsigned()) {
        // A number too large for int64_t is skipped, because converting it could turn it negative.
        if (valor.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
          *campo = valor.get<int64_t>();
      } else if (valor.is_number_integer()) {
        *campo = valor.get<int64_t>();
      }
    }
  }
  return m;
}

}  // namespace tarvo
