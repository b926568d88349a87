/*
 * Refuses ids that the till's own database doesn't know, before they are used. Each check goes
 * from the cheap test of the text to a query, and passes on a closed database or a failed query as
 * an error distinct from "not found".
 */
#include "core/validacion/conocidos.h"

#include <fmt/format.h>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/texto/limites.h"

namespace tarvo {

namespace {

constexpr const char* kSedeTerminal = "SELECT IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1";
// The one parameter is compared with both columns, so a user may be given by id or by name.
constexpr const char* kUsuario = "SELECT 1 FROM Usuarios WHERE id = ?1 OR nombre = ?1 LIMIT 1";

Resultado<std::shared_ptr<bd::Pool>> abierta(App& app) {
  auto db = app.db();
  if (!db) return fallo("la base de datos no está abierta", TipoError::Cerrado);
  return db;
}

Resultado<bool> hayFila(App& app, std::string_view sql, const std::string& valor) {
  auto db = abierta(app);
  if (!db) return fallo(db.error());
  // The callback ignores the row: only whether there was one matters.
  return (*db)->consultarFila(sql, {valor}, [](const bd::Fila&) {});
}

}  // namespace

Resultado<void> exigirExistente(App& app, std::string_view sqlExiste, std::string_view queEs, const std::string& id) {
  if (auto v = validarId(queEs, id); !v) return v;
  auto hay = hayFila(app, sqlExiste, id);
  if (!hay) return fallo(hay.error());
  if (!*hay) return fallo(fmt::format("{} desconocido: {}", queEs, id), TipoError::NoEncontrado);
  return {};
}

bool esSedeVinculada(std::string_view sede) {
  return !sede.empty() && sede != "sede-default" && sede != "sede-local";
}

Resultado<void> exigirSedePropia(App& app, const std::string& sede) {
  if (auto v = validarId("sede", sede); !v) return v;
  auto db = abierta(app);
  if (!db) return fallo(db.error());
  std::string propia;
  // With no settings row propia stays empty, which counts as not linked, and then any valid branch
  // id passes.
  auto r = (*db)->consultarFila(kSedeTerminal, {}, [&](const bd::Fila& f) { propia = f.texto(0); });
  if (!r) return fallo(r.error());
  // A placeholder from a page that has not read the branch yet is this
  // till's own: refusing it would lose a sale.
  if (esSedeVinculada(propia) && esSedeVinculada(sede) && sede != propia)
    return fallo(fmt::format("sede desconocida: {} (este terminal es de la sede {})", sede, propia),
                 TipoError::NoEncontrado);
  return {};
}

Resultado<void> exigirUsuario(App& app, const std::string& usuario, std::string_view porDefecto) {
  // Accepted before the database is touched, so these two work even while it is closed.
  if (usuario.empty() || usuario == porDefecto) return {};
  return exigirExistente(app, kUsuario, "usuario", usuario);
}

}  // namespace tarvo
