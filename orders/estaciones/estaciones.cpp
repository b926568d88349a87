/*
 * Keeps the print stations: lists them with the categories routed to them, stores or deletes one,
 * and tells whether an active one prints on paper. Saving and deleting each make their changes in
 * a single transaction, and only after its commit start the screen registration. The principal
 * station gets special handling: saving one demotes the others and copies its settings to the
 * local configuration, and deleting it is refused.
 */
#include "orders/estaciones/estaciones.h"

#include <unordered_map>

#include "core/app/app.h"
#include "orders/pantallas/registro_pantallas.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::orders {

namespace {

// BINARY collation on purpose: upper case sorts before lower case.
constexpr std::string_view kLeerEstaciones =
    "SELECT id, nombre, IFNULL(impresora, ''), IFNULL(tipo_impresora, 'windows'), IFNULL(papel, '80mm'), "
    "CASE WHEN tamano_fuente IS NULL OR tamano_fuente <= 0 THEN 100 ELSE tamano_fuente END, "
    "CASE WHEN copias IS NULL OR copias <= 0 THEN 1 ELSE copias END, es_principal, activa "
    "FROM Estaciones_Impresion ORDER BY es_principal DESC, nombre ASC";

// Every routed category in one pass, in table order: the dispatch reads the
// stations for each round, and one scan per station would cost a scan of the
// whole table each.
constexpr std::string_view kCategoriasRuteadas =
    "SELECT estacion_id, id FROM Categorias WHERE estacion_id IS NOT NULL AND estacion_id != ''";

// The saved station is left out by id, which also works for a new one: no stored row matches it
// yet, so every existing station is demoted.
constexpr std::string_view kQuitarOtrasPrincipales = "UPDATE Estaciones_Impresion SET es_principal = 0 WHERE id != ?";

// An existing row has all its listed columns replaced, so the caller must pass the complete
// station; a field left at its default overwrites the stored value.
constexpr std::string_view kGuardarEstacion =
    "INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, copias, "
    "es_principal, activa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
    "nombre = excluded.nombre, impresora = excluded.impresora, tipo_impresora = excluded.tipo_impresora, "
    "papel = excluded.papel, tamano_fuente = excluded.tamano_fuente, copias = excluded.copias, "
    "es_principal = excluded.es_principal, activa = excluded.activa";

// Three separate statements, so that an empty printer name can skip the first while copies and
// font size are still copied.
constexpr std::string_view kEspejoImpresoraCocina = "UPDATE Configuracion_Local SET impresora_cocina = ? WHERE id = 1";
constexpr std::string_view kEspejoCopiasCocina = "UPDATE Configuracion_Local SET copias_cocina = ? WHERE id = 1";
constexpr std::string_view kEspejoTamanoCocina = "UPDATE Configuracion_Local SET tamano_fuente_cocina = ? WHERE id = 1";

constexpr std::string_view kEsPrincipal = "SELECT es_principal FROM Estaciones_Impresion WHERE id = ?";
// Routes are blanked to '' rather than NULL; kCategoriasRuteadas treats both as unrouted.
constexpr std::string_view kDesviarCategorias = "UPDATE Categorias SET estacion_id = '' WHERE estacion_id = ?";
constexpr std::string_view kDesviarProductos = "UPDATE Productos SET estacion_id = '' WHERE estacion_id = ?";
constexpr std::string_view kBorrarEstacion = "DELETE FROM Estaciones_Impresion WHERE id = ?";

// A NULL type is neither a screen nor paper: SQL's own three-valued logic.
constexpr std::string_view kContarFisicas =
    "SELECT COUNT(*) FROM Estaciones_Impresion WHERE activa = 1 AND TRIM(IFNULL(impresora, '')) != '' "
    "AND tipo_impresora != 'pantalla' AND LOWER(impresora) NOT LIKE 'pantalla:%'";

// A row the record cannot hold: a NULL where a value must be.
std::string columnaNula(const bd::Fila& f) {
  // Only columns 0, 1, 7 and 8 are checked, because the query already replaces a NULL in the other
  // five with a default.
  static constexpr const char* kColumnas[] = {"id", "nombre"};
  for (int i = 0; i < 2; ++i)
    if (f.esNulo(i)) return std::string("la columna ") + kColumnas[i] + " es nula";
  if (f.esNulo(7)) return "la columna es_principal es nula";
  if (f.esNulo(8)) return "la columna activa es nula";
  return {};
}

}  // namespace

// Two queries joined in memory: the stations in display order, then the routed categories grouped
// by station id. A row with a NULL in a required column is logged and skipped, so one bad station
// does not hide the rest.
Resultado<std::vector<EstacionImpresion>> GetEstacionesImpresion(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error().envolver("error obteniendo estaciones"));
  auto con = (*db)->prestar();
  if (!con) return fallo(con.error().envolver("error obteniendo estaciones"));

  std::vector<EstacionImpresion> estaciones;
  auto r = con->consultar(kLeerEstaciones, {}, [&](const bd::Fila& f) {
    if (auto nula = columnaNula(f); !nula.empty()) {
      logf("[Estaciones] Error escaneando estación: {}", nula);
      return;
    }
    EstacionImpresion e;
    e.ID = f.texto(0);
    e.Nombre = f.texto(1);
    e.Impresora = f.texto(2);
    e.TipoImpresora = f.texto(3);
    e.Papel = f.texto(4);
    e.TamanoFuente = f.entero(5);
    e.Copias = copiasGuardadas(f.entero(6), kCopiasEstacion);
    e.EsPrincipal = f.entero(7) != 0;
    e.Activa = f.entero(8) != 0;
    estaciones.push_back(std::move(e));
  });
  if (!r) return fallo(r.error().envolver("error obteniendo estaciones"));

  // With no stations there is nothing to attach, so the category scan is saved.
  if (estaciones.empty()) return estaciones;
  std::unordered_map<std::string, std::vector<std::string>> porEstacion;
  auto c = con->consultar(kCategoriasRuteadas, {}, [&](const bd::Fila& f) {
    // Routes naming a station that is not in the list are grouped too, but nobody looks them up.
    if (auto id = f.texto(1); !id.empty()) porEstacion[f.texto(0)].push_back(std::move(id));
  });
  if (!c) return estaciones;  // the stations still serve without their categories
  for (auto& e : estaciones)
    if (auto it = porEstacion.find(e.ID); it != porEstacion.end()) e.CategoriasIDs = std::move(it->second);
  return estaciones;
}

// Works on a copy, so a generated id and the filled-in defaults go to the table but not back to
// the caller.
Resultado<void> SaveEstacionImpresion(App& app, const EstacionImpresion& estacion) {
  if (recortarEspacios(estacion.Nombre).empty())
    return fallo("el nombre de la estación no puede estar vacío", TipoError::Validacion);
  // Checks the count as given, before a zero or negative one could be replaced by the default.
  if (auto v = validarCopias(estacion.Copias); !v) return v;
  EstacionImpresion e = estacion;
  // A new station gets a short id, "est_" plus the first 8 characters of a UUID. It has to exist
  // before the demotion below, which excludes the station by id.
  if (e.ID.empty()) e.ID = "est_" + nuevoUUID().substr(0, 8);
  if (e.TamanoFuente <= 0) e.TamanoFuente = kTamanoFuenteEstacion;
  if (e.Copias <= 0) e.Copias = kCopiasEstacion;
  // Empty texts are replaced here because the reading query supplies a default only for NULL and
  // would return '' unchanged.
  if (e.TipoImpresora.empty()) e.TipoImpresora = "windows";
  if (e.Papel.empty()) e.Papel = "80mm";

  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error().envolver("error guardando estación"));
  auto tx = (*db)->transaccion();
  if (!tx) return fallo(tx.error().envolver("error guardando estación"));
  if (e.EsPrincipal)
    if (auto r = tx->ejecutar(kQuitarOtrasPrincipales, {e.ID}); !r)
      return fallo(r.error().envolver("error actualizando estación principal"));
  if (auto r = tx->ejecutar(kGuardarEstacion, {e.ID, e.Nombre, e.Impresora, e.TipoImpresora, e.Papel, e.TamanoFuente,
                                               e.Copias, e.EsPrincipal, e.Activa});
      !r)
    return fallo(r.error().envolver("error guardando estación"));
  // A principal without a printer leaves the kitchen printer setting as it was.
  if (e.EsPrincipal) {
    // The kitchen printer settings follow the principal; they are a
    // convenience, so their failure does not undo the station.
    if (!e.Impresora.empty()) (void)tx->ejecutar(kEspejoImpresoraCocina, {e.Impresora});
    (void)tx->ejecutar(kEspejoCopiasCocina, {e.Copias});
    (void)tx->ejecutar(kEspejoTamanoCocina, {e.TamanoFuente});
  }
  if (auto r = tx->confirmar(); !r) return fallo(r.error());

  // Started after the commit, so a save that failed never triggers it.
  lanzarRegistroPantallas(app);
  return {};
}

// The principal check comes before the transaction, so a refused deletion writes nothing. Inside
// it the routes are blanked first and the station removed last, and only the removal or the commit
// can fail the call.
Resultado<void> DeleteEstacionImpresion(App& app, const std::string& id) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  // Stays unset when no row comes back, which keeps a missing station apart from one that is
  // simply not the principal.
  std::optional<bool> principal;
  auto leida = (*db)->consultarFila(kEsPrincipal, {id}, [&](const bd::Fila& f) { principal = f.entero(0) != 0; });
  if (!leida || !principal) return fallo("la estación no existe", TipoError::NoEncontrado);
  if (*principal) return fallo("no es posible eliminar la estación principal", TipoError::Validacion);

  auto tx = (*db)->transaccion();
  if (!tx) return fallo(tx.error());
  // The routes are blanked on a best effort: a stale route falls back to the
  // principal anyway, since its station is gone.
  (void)tx->ejecutar(kDesviarCategorias, {id});
  (void)tx->ejecutar(kDesviarProductos, {id});
  if (auto r = tx->ejecutar(kBorrarEstacion, {id}); !r) return fallo(r.error());
  if (auto r = tx->confirmar(); !r) return fallo(r.error());

  lanzarRegistroPantallas(app);
  return {};
}

// False also covers no database and a failed count, since n then stays 0. Active stations with a
// blank printer name are not counted, nor is one named "Pantalla:2", because the prefix is
// compared in lower case.
bool tieneEstacionesFisicasActivas(App& app) {
  auto db = app.db();
  if (!db) return false;
  int64_t n = 0;
  (void)db->consultarFila(kContarFisicas, {}, [&](const bd::Fila& f) { n = f.entero(0); });
  return n > 0;
}

}  // namespace tarvo::orders
