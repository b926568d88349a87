/*
 * Turns a payment method's name into the one used in reports, by trying an ordered table of rules
 * and then the configured names. CanonMetodos keeps each answer, so a repeated name costs one
 * lookup.
 */
#include "closing/metodos/canon_metodos.h"

#include <array>
#include <initializer_list>

#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo::closing {

namespace {

// `contiene` matches anywhere in the key, `exacto` only the whole key. "PayPal USD" has the key
// "paypalusd": were "usd" a substring rule, it would be booked as dollar cash before reaching
// "paypal".
struct Regla {
  std::initializer_list<std::string_view> contiene;
  std::initializer_list<std::string_view> exacto;
  std::string_view resultado;
};

// In order: the first that holds wins, so "Tarjeta de Crédito" is credit and
// "Cashea USD" is Cashea. Keys keep their accents.
const std::array<Regla, 12> kReglas{{
    {{"credit", "crédit", "cuentaporcobrar", "fiado"}, {}, "Crédito"},
    {{"cortes", "cortés", "regal"}, {}, "Cortesía"},
    {{"biopago"}, {}, "Biopago"},
    {{"pagomovil", "movil"}, {}, "Pago Móvil"},
    {{"punto", "pos", "tarjeta", "debito"}, {}, "Punto de Venta"},
    {{"cashea"}, {}, "Cashea"},
    {{"zelle"}, {}, "Zelle"},
    {{"binance", "usdt"}, {}, "Binance Pay (USDT)"},
    {{"efectivobs", "bolivar"}, {"ves", "bs"}, "Efectivo Bs"},
    {{"efectivousd", "dolar"}, {"usd", "efectivo"}, "Efectivo USD"},
    {{"transfer"}, {}, "Transferencia"},
    {{"paypal"}, {}, "PayPal"},
}};

std::string clave(std::string_view recortado) {
  std::string k;
  for (char c : minusculasUnicode(recortado))
    if (c != '_' && c != ' ' && c != '-') k.push_back(c);
  return k;
}

bool cumple(const Regla& r, std::string_view k) {
  for (auto s : r.contiene)
    if (k.find(s) != std::string_view::npos) return true;
  for (auto s : r.exacto)
    if (k == s) return true;
  return false;
}

}  // namespace

std::string normalizarNombreMetodoCierre(std::string_view nombre, const std::vector<std::string>& configurados) {
  const std::string_view n = recortarEspacios(nombre);
  if (n.empty()) return "Otros";
  const std::string k = clave(n);
  for (const auto& r : kReglas)
    if (cumple(r, k)) return std::string(r.resultado);
  // Separators count here, unlike in the rules: "mi_caja" does not match a configured "Mi Caja",
  // but "MI CAJA" does and takes the configured spelling.
  const std::string plegado = minusculasUnicode(n);
  for (const auto& c : configurados) {
    const std::string_view cr = recortarEspacios(c);
    if (minusculasUnicode(cr) == plegado) return std::string(cr);
  }
  return std::string(n);
}

// Answers are kept under the name exactly as given, so each spelling has its own entry. The
// returned reference survives later insertions, because an unordered_map does not move its
// elements when it rehashes.
const std::string& CanonMetodos::operator()(const std::string& nombre) {
  auto it = hechos_.find(nombre);
  if (it == hechos_.end()) it = hechos_.emplace(nombre, normalizarNombreMetodoCierre(nombre, configurados_)).first;
  return it->second;
}

}  // namespace tarvo::closing
