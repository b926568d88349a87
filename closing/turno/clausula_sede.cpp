/*
 * Builds an SQL condition that opens with AND, to be appended to a caller's WHERE, together with
 * the value it binds; the App form takes the branch from the settings.
 */
#include "closing/turno/clausula_sede.h"

#include <fmt/format.h>

#include "core/configuracion/config_local.h"
#include "platform/texto.h"

namespace tarvo::closing {

ClausulaSede clausulaSede(std::string_view sedeId, std::string_view alias) {
  const std::string_view sede = recortarEspacios(sedeId);
  if (sede.empty() || sede == "sede-local") return {};
  const std::string col = alias.empty() ? std::string("sede_id") : fmt::format("{}.sede_id", alias);
  // The column is repeated three times, but there is one '?' and so one bound value.
  return {fmt::format(" AND ({0} IS NULL OR {0} = '' OR {0} = ?)", col), {bd::Valor(sede)}};
}

ClausulaSede clausulaSedePedidos(App& app, std::string_view alias) {
  auto c = GetConfig(app);
  return clausulaSede(c ? std::string_view(c->sede_id) : std::string_view(), alias);
}

}  // namespace tarvo::closing
