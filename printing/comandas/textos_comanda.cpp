/*
 * Reduces free table and waiter texts to what a kitchen ticket should print, comparing lower-cased
 * copies against known placeholder phrases while keeping the trimmed original for output.
 */
#include "printing/comandas/textos_comanda.h"

#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

// After an erase the search resumes at the same position, where the following text has moved up.
// `parte` must not be empty, or the loop would never end.
void quitarTodas(std::string& s, std::string_view parte) {
  for (auto p = s.find(parte); p != std::string::npos; p = s.find(parte, p)) s.erase(p, parte.size());
}

std::string_view recortarDe(std::string_view s, std::string_view caracteres) {
  const auto ini = s.find_first_not_of(caracteres);
  if (ini == std::string_view::npos) return {};
  return s.substr(ini, s.find_last_not_of(caracteres) - ini + 1);
}

bool contiene(std::string_view s, std::string_view parte) { return s.find(parte) != std::string_view::npos; }

}  // namespace

std::string limpiarNombreMesaComanda(std::string_view texto) {
  std::string s = recortar(texto);
  if (s.empty()) return "";
  const std::string l = minusculasUnicode(s);
  if (contiene(l, "sin asignar") || contiene(l, "sin_asignar") || contiene(l, "sin mesa")) {
    // Exact, case-sensitive and in this order: the longer forms first, so
    // "Mesa: Sin asignar" leaves nothing behind.
    for (std::string_view quitar :
         {"mesa: sin asignar", "Mesa: Sin asignar", "MESA: SIN ASIGNAR", "mesa sin asignar", "Mesa Sin Asignar",
          "MESA SIN ASIGNAR", "sin asignar", "Sin Asignar", "SIN ASIGNAR", "sin_asignar", "mesa sin mesa", "sin mesa"})
      quitarTodas(s, quitar);
    // Drops separators left at the ends: "Mesa: Sin asignar - Terraza" becomes " - Terraza", then
    // "Terraza".
    s = recortar(recortarDe(recortarEspacios(s), "-: /|"));
  }
  const std::string r = minusculasUnicode(s);
  // Only the bare words are dropped, so "Mesa 4" stays, but whatever begins with "orden #" goes.
  if (r.empty() || r == "mesa" || r == "cliente" || r == "cliente directo" || r == "orden" ||
      r.starts_with("orden #") || r.starts_with("orden#"))
    return "";
  return s;
}

std::string formatearMeseroComanda(std::string_view texto) {
  const auto s = recortarEspacios(texto);
  const std::string l = minusculasUnicode(s);
  // The phrases match anywhere, the last three words only as the whole text: "Caja 2" still prints
  // as "CAJA 2".
  if (s.empty() || contiene(l, "sin asignar") || contiene(l, "sin_asignar") || contiene(l, "sin mesero") ||
      contiene(l, "sin vendedor") || l == "mesero" || l == "cajero" || l == "caja")
    return "PEDIDO EN CAJA";
  return mayusculasUnicode(s);
}

}  // namespace tarvo
