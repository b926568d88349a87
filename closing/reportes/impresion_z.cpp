/*
 * Keeps a Z's ticket owed until it has been handed to the printer, using one row per Z in
 * Impresiones_Z_Pendientes. anotarImpresionZ writes the row inside the caller's transaction. After
 * the commit, imprimirZAnotada prints from the values still in memory, while imprimirZPendientes
 * rebuilds them from the database for rows left behind. Both paths end in imprimirUna, which marks
 * the row as begun, prints, and deletes it. They share the App's ImpresorZ mutex, held around the
 * whole print.
 */
#include "closing/reportes/impresion_z.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <vector>

#include "closing/reportes/imprimir_cierre.h"
#include "closing/reportes/informes.h"
#include "closing/resumen/tabla_cierres_caja.h"
#include "closing/turno/fecha_negocio.h"
#include "core/app/app.h"
#include "core/app/punto_caida.h"
#include "core/base_datos/pool.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "core/zona_horaria/reloj.h"
#include "platform/registro.h"
#include "pos/base_datos_pos.h"

namespace tarvo::closing {

namespace {

// iniciada starts at 0, meaning no print was attempted. The primary key allows one pending row per
// Z, so noting the same cierre_id twice fails instead of queuing two tickets.
constexpr std::string_view kTabla =
    "CREATE TABLE IF NOT EXISTS Impresiones_Z_Pendientes (cierre_id INTEGER PRIMARY KEY, conteo TEXT NOT NULL, "
    "moneda TEXT NOT NULL, iniciada INTEGER NOT NULL DEFAULT 0)";
constexpr std::string_view kAnotar = "INSERT INTO Impresiones_Z_Pendientes (cierre_id, conteo, moneda) VALUES (?, ?, ?)";
constexpr std::string_view kIniciar = "UPDATE Impresiones_Z_Pendientes SET iniciada = 1 WHERE cierre_id = ?";
constexpr std::string_view kQuitar = "DELETE FROM Impresiones_Z_Pendientes WHERE cierre_id = ?";
// The LEFT JOIN keeps a pending row even when its Cierres_Caja row is gone. Its detail then reads
// as '' and the start-up pass drops it; an inner join would hide it and leave it in the table
// forever.
constexpr std::string_view kPendientes =
    "SELECT i.cierre_id, i.conteo, i.moneda, i.iniciada, IFNULL(c.detalle_json, ''), IFNULL(c.numero_informe, 0), "
    "IFNULL(c.fecha_cierre, '') FROM Impresiones_Z_Pendientes i LEFT JOIN Cierres_Caja c ON c.id = i.cierre_id ORDER BY i.cierre_id";

// One printer of pending Zs at a time, so none prints twice.
struct ImpresorZ {
  std::mutex m;
};

// Callers must hold ImpresorZ's mutex. The mark goes before the print and the delete after it: a
// stop between them leaves iniciada = 1, so the next attempt knows paper may already be out. The
// row is deleted whether or not the print succeeded, and p carries the print's own result back.
Resultado<void> imprimirUna(App& app, bd::Pool& db, int64_t id, const ConteoFisico& conteo, const std::string& moneda,
                            const DetalleCierre& d, const std::optional<std::tm>& hora, bool reimpresion) {
  if (auto r = db.ejecutar(kIniciar, {id}); !r)
    logf("[Cierre] No se pudo marcar la impresión del Cierre Z #{}: {}", d.numero_informe, r.error().mensaje);
  auto p = imprimirCierreConConfigRecibo(app, conteo, "Z", moneda, d, hora, reimpresion);
  puntoDeCaida("cierre-z-impreso");
  if (auto r = db.ejecutar(kQuitar, {id}); !r)
    logf("[Cierre] No se pudo quitar la impresión pendiente del Cierre Z #{}: {}", d.numero_informe,
         r.error().mensaje);
  return p;
}

}  // namespace

Resultado<void> anotarImpresionZ(bd::Enlace& tx, int64_t cierreId, const ConteoFisico& conteo,
                                 const std::string& moneda) {
  if (auto r = tx.ejecutar(kTabla); !r) return fallo(r.error());
  if (auto r = tx.ejecutar(kAnotar, {cierreId, nlohmann::json(conteo).dump(), moneda}); !r) return fallo(r.error());
  return {};
}

Resultado<void> imprimirZAnotada(App& app, int64_t cierreId, const ConteoFisico& conteo, const std::string& moneda,
                                 const DetalleCierre& d, const std::tm& hora) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  std::lock_guard l(app.estado<ImpresorZ>().m);
  return imprimirUna(app, **db, cierreId, conteo, moneda, d, hora, false);
}

void imprimirZPendientes(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return;
  std::lock_guard l(app.estado<ImpresorZ>().m);
  // kPendientes joins Cierres_Caja, and its result is discarded, so a missing table would look the
  // same as having nothing to print.
  asegurarTablaCierresCaja(app);
  struct Pendiente {
    int64_t id = 0;
    ConteoFisico conteo;
    std::string moneda, detalle;
    bool iniciada = false;
    int64_t numero = 0;
    std::string fecha;
  };
  // Rows are gathered first and printed afterwards, because imprimirUna updates and deletes in the
  // very table the query walks.
  std::vector<Pendiente> pendientes;
  // Without the table no Z was ever left to print.
  (void)(*db)->consultar(kPendientes, {}, [&](const bd::Fila& f) {
    Pendiente p{f.entero(0), {}, f.texto(2), f.texto(4), f.entero(3) != 0, f.entero(5), f.texto(6)};
    // A count that cannot be read leaves p.conteo empty, and the ticket prints without its count
    // section rather than not at all.
    if (auto c = leerConteoFisico(nlohmann::json::parse(f.texto(1), nullptr, false))) p.conteo = std::move(*c);
    pendientes.push_back(std::move(p));
  });
  for (const auto& p : pendientes) {
    if (app.tareas().senal().disparada()) return;  // what is left prints at the next start
    const auto d = leerDetalleGuardado(p.detalle);
    if (!d) {
      logf("[Cierre] El Cierre Z {} pendiente de imprimir no tiene su detalle guardado; no se imprime", p.id);
      (void)(*db)->ejecutar(kQuitar, {p.id});
      continue;
    }
    // Printed late, it still shows the time of its cut, as its reprints do.
    std::optional<std::tm> hora;
    // When the stored date cannot be parsed, hora stays empty and the ticket shows the current
    // company time.
    if (auto t = parseTimestampUTCOrEmpresa(p.fecha, resolverUbicacionHoraria(app))) hora = aTm(t->local());
    if (auto r = imprimirUna(app, **db, p.id, p.conteo, p.moneda, *d, hora, p.iniciada); !r)
      logf("[Cierre] Cierre Z #{} guardado; no se pudo imprimir: {}", p.numero, r.error().mensaje);
    else
      logf("[Cierre] Cierre Z #{} impreso tras el arranque{}", p.numero, p.iniciada ? " como reimpresión" : "");
  }
}

}  // namespace tarvo::closing
