/*
 * Brings the Cierres_Caja table of the open database to its full set of columns, then remembers
 * the pool in the App's state so that later calls return at once. The steps run in a fixed order:
 * create the table, add the columns, mark the old rows, since the marking reads columns that an
 * older table has only after the second step. The overload without a connection checks the same
 * guard before leasing one, so a repeated call takes nothing from the pool.
 */
#include "closing/resumen/tabla_cierres_caja.h"

#include <array>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/app/app.h"
#include "core/base_datos/pool.h"

namespace tarvo::closing {

namespace {

constexpr std::string_view kCrearTabla = R"(CREATE TABLE IF NOT EXISTS Cierres_Caja (
  id INTEGER PRIMARY KEY,
  fecha_cierre TEXT NOT NULL,
  total_sistema REAL NOT NULL DEFAULT 0,
  total_fisico REAL NOT NULL DEFAULT 0,
  tipo_reporte TEXT DEFAULT 'Z',
  numero_informe INTEGER DEFAULT 1,
  primer_documento TEXT DEFAULT '',
  ultimo_documento TEXT DEFAULT '',
  cantidad_ventas INTEGER DEFAULT 0,
  ventas_brutas REAL DEFAULT 0,
  total_descuentos REAL DEFAULT 0,
  total_reembolsos REAL DEFAULT 0,
  total_credito REAL DEFAULT 0,
  venta_neta REAL DEFAULT 0,
  tasa_bcv REAL DEFAULT 1,
  detalle_json TEXT DEFAULT '',
  usuario_id TEXT DEFAULT '',
  conteo_json TEXT DEFAULT ''
))";

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a new column belongs both there
// and here. SQLite rejects a column that is already present, and that error is the normal result
// on a full table.
constexpr std::array<std::string_view, 14> kColumnasCierresCaja{
    "ALTER TABLE Cierres_Caja ADD COLUMN tipo_reporte TEXT DEFAULT 'Z'",
    "ALTER TABLE Cierres_Caja ADD COLUMN numero_informe INTEGER DEFAULT 1",
    "ALTER TABLE Cierres_Caja ADD COLUMN primer_documento TEXT DEFAULT ''",
    "ALTER TABLE Cierres_Caja ADD COLUMN ultimo_documento TEXT DEFAULT ''",
    "ALTER TABLE Cierres_Caja ADD COLUMN cantidad_ventas INTEGER DEFAULT 0",
    "ALTER TABLE Cierres_Caja ADD COLUMN ventas_brutas REAL DEFAULT 0",
    "ALTER TABLE Cierres_Caja ADD COLUMN total_descuentos REAL DEFAULT 0",
    "ALTER TABLE Cierres_Caja ADD COLUMN total_reembolsos REAL DEFAULT 0",
    "ALTER TABLE Cierres_Caja ADD COLUMN total_credito REAL DEFAULT 0",
    "ALTER TABLE Cierres_Caja ADD COLUMN venta_neta REAL DEFAULT 0",
    "ALTER TABLE Cierres_Caja ADD COLUMN tasa_bcv REAL DEFAULT 1",
    "ALTER TABLE Cierres_Caja ADD COLUMN detalle_json TEXT DEFAULT ''",
    "ALTER TABLE Cierres_Caja ADD COLUMN usuario_id TEXT DEFAULT ''",
    // The physical count a Z printed, so that its reprint prints it again.
    "ALTER TABLE Cierres_Caja ADD COLUMN conteo_json TEXT DEFAULT ''",
};

// The added column's default made these rows 'Z'; no stored Z report has an
// empty detail.
constexpr std::string_view kMarcarFormaAnterior =
    "UPDATE Cierres_Caja SET tipo_reporte = 'turno' WHERE (detalle_json IS NULL OR detalle_json = '') "
    "AND (primer_documento IS NULL OR primer_documento = '') AND (cantidad_ventas IS NULL OR cantidad_ventas = 0)";

struct GuardaCierresCaja {
  std::mutex m;
  std::weak_ptr<bd::Pool> pool;  // the handle it last ran for
};

bool hecha(App& app, const std::shared_ptr<bd::Pool>& db) {
  auto& g = app.estado<GuardaCierresCaja>();
  std::lock_guard l(g.m);
  // An expired reference locks to null, which cannot match because the callers have already turned
  // away a null handle.
  return g.pool.lock() == db;
}

}  // namespace

void asegurarTablaCierresCaja(App& app, bd::Enlace& c) {
  auto db = app.db();
  if (!db || hecha(app, db)) return;
  (void)c.ejecutar(kCrearTabla);
  for (auto s : kColumnasCierresCaja) (void)c.ejecutar(s);
  (void)c.ejecutar(kMarcarFormaAnterior);
  // The lock is not held while the statements run, so two threads may both run them; each
  // statement can be repeated on a table already brought up to date.
  auto& g = app.estado<GuardaCierresCaja>();
  std::lock_guard l(g.m);
  g.pool = db;
}

void asegurarTablaCierresCaja(App& app) {
  auto db = app.db();
  if (!db || hecha(app, db)) return;
  auto c = db->prestar();
  // The guard stays unset here, so the next call tries again.
  if (!c) return;
  asegurarTablaCierresCaja(app, *c);
}

}  // namespace tarvo::closing
