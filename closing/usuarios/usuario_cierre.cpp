/*
 * Resolves one user id by trying sources in order and stopping at the first that gives text: the
 * session, a query on Usuarios, then a fallback column of the settings row. The database is used
 * only when the session has no usable id.
 */
#include "closing/usuarios/usuario_cierre.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/texto.h"

namespace tarvo::closing {

namespace {

constexpr std::string_view kSedeAjustes = "SELECT IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1";

// The branch's own rows first, then the smallest id.
constexpr std::string_view kFirmante = R"(SELECT id FROM Usuarios
WHERE (sede_id = ? OR sede_id IS NULL OR sede_id = '')
  AND LOWER(rol) IN ('cajero', 'gerente', 'admin', 'master')
  AND id NOT IN ('cajero-1', 'sistema') AND substr(id, 1, 7) <> 'mesero-'
ORDER BY CASE WHEN sede_id = ? THEN 0 ELSE 1 END, id
LIMIT 1)";

constexpr std::string_view kRespaldo =
    "SELECT IFNULL(usuario_id_respaldo, '') FROM Configuracion_Local WHERE id = 1";

std::string primerTexto(bd::Pool& db, std::string_view sql, std::initializer_list<bd::Valor> args) {
  // Stays "" when no row is delivered. The query's own result is dropped, so such a failure looks
  // like an absent value and the caller moves on.
  std::string v;
  (void)db.consultarFila(sql, args, [&](const bd::Fila& f) { v = f.texto(0); });
  return v;
}

}  // namespace

std::string resolverUsuarioCierre(App& app) {
  std::string id = recortar(app.CurrentUserID());
  if (!id.empty() && id != "cajero-1") return id;
  auto db = app.db();
  if (!db) return "";
  const std::string sede = primerTexto(*db, kSedeAjustes, {});
  if (auto firmante = primerTexto(*db, kFirmante, {sede, sede}); !firmante.empty()) return firmante;
  return primerTexto(*db, kRespaldo, {});
}

}  // namespace tarvo::closing
