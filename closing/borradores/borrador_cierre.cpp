/*
 * Keeps one draft text per branch in Cierre_Draft. Each public function gets the pool through
 * conTablaBorrador, which creates the table if it is absent, and then runs a single statement
 * bound to the branch. Saving and clearing return a database error wrapped with their own context,
 * while reading turns it into an empty text.
 */
#include "closing/borradores/borrador_cierre.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "pos/base_datos_pos.h"

namespace tarvo::closing {

namespace {

constexpr std::string_view kCrearTablaBorrador =
    "CREATE TABLE IF NOT EXISTS Cierre_Draft (sede_id TEXT PRIMARY KEY, draft_json TEXT, updated_at TEXT)";
constexpr std::string_view kGuardarBorrador =
    "INSERT INTO Cierre_Draft (sede_id, draft_json, updated_at) VALUES (?, ?, datetime('now')) "
    "ON CONFLICT(sede_id) DO UPDATE SET draft_json = excluded.draft_json, updated_at = excluded.updated_at";
constexpr std::string_view kLeerBorrador = "SELECT IFNULL(draft_json, '') FROM Cierre_Draft WHERE sede_id = ?";
constexpr std::string_view kLimpiarBorrador = "DELETE FROM Cierre_Draft WHERE sede_id = ?";

// Its outcome does not matter: a failure shows in the statement after it.
Resultado<std::shared_ptr<bd::Pool>> conTablaBorrador(App& app) {
  auto db = pos::baseDatos(app);
  // Run on every call; IF NOT EXISTS makes the repeats harmless to a table already there.
  if (db) (void)(*db)->ejecutar(kCrearTablaBorrador);
  return db;
}

}  // namespace

Resultado<void> GuardarDraftCierreSQLite(App& app, const std::string& sede, const std::string& draft) {
  auto db = conTablaBorrador(app);
  if (!db) return fallo(db.error());
  if (auto r = (*db)->ejecutar(kGuardarBorrador, {sede, draft}); !r)
    return fallo(r.error().envolver("error guardando el borrador del cuadre"));
  return {};
}

std::string ObtenerDraftCierreSQLite(App& app, const std::string& sede) {
  auto db = conTablaBorrador(app);
  if (!db) return "";
  // Stays empty when no row matches or the read fails, and a NULL draft_json arrives as '' too, so
  // a caller cannot tell these cases apart.
  std::string draft;
  (void)(*db)->consultarFila(kLeerBorrador, {sede}, [&](const bd::Fila& f) { draft = f.texto(0); });
  return draft;
}

Resultado<void> LimpiarDraftCierreSQLite(App& app, const std::string& sede) {
  auto db = conTablaBorrador(app);
  if (!db) return fallo(db.error());
  if (auto r = (*db)->ejecutar(kLimpiarBorrador, {sede}); !r)
    return fallo(r.error().envolver("error borrando el borrador del cuadre"));
  return {};
}

}  // namespace tarvo::closing
