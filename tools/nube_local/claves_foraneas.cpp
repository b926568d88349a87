/*
 * Checks a row against a fixed list of references between tables and builds the error body for a
 * broken one. The caller supplies the lookup, so nothing here holds rows, and passes the reference
 * it gets back to errorForaneo.
 */
#include "tools/nube_local/claves_foraneas.h"

namespace tarvo::nube_local {

namespace {

// A sale's payments hang from its invoice.
constexpr ClaveForanea kClaves[] = {
    {"ventas_pagos", "factura_id", "ventas_facturas", "id", "ventas_pagos_factura_id_fkey"},
};

}  // namespace

const ClaveForanea* violacionForanea(const std::string& tabla, const nlohmann::json& fila, const ExisteFila& existe) {
  for (const auto& c : kClaves) {
    if (tabla != c.tabla) continue;
    auto it = fila.find(c.columna);
    if (it == fila.end() || it->is_null()) continue;
    // Points into the constant table, so it stays valid and nobody frees it.
    if (!existe(c.referida, c.columnaReferida, *it)) return &c;
  }
  return nullptr;
}

nlohmann::json errorForaneo(const ClaveForanea& c, const nlohmann::json& valor) {
  // Text goes in without JSON quotes: "f1" gives (factura_id)=(f1), and the number 7 gives (7).
  const std::string texto = valor.is_string() ? valor.get<std::string>() : valor.dump();
  return {{"code", "23503"},
          {"details", "Key (" + std::string(c.columna) + ")=(" + texto + ") is not present in table \"" + c.referida +
                          "\"."},
          {"hint", nullptr},
          {"message", "insert or update on table \"" + std::string(c.tabla) + "\" violates foreign key constraint \"" +
                          c.nombre + "\""}};
}

}  // namespace tarvo::nube_local
