/*
 * Moves the printer and receipt settings between the terminal's configuration row, a PrinterConfig
 * and JSON. Reading fills the record by column position and then corrects the copy counts. Saving
 * checks the counts first, binds the fields by position and afterwards passes the kitchen values
 * on to the principal station. The JSON form also carries the company name, which neither SQL
 * statement touches.
 */
#include "printing/configuracion/printer_config.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

namespace {

// The stored columns in field order, NULLs as their defaults.
constexpr const char* kLeer = R"(SELECT COALESCE(impresora_recibo, ''), COALESCE(impresora_cocina, ''),
  COALESCE(impresora_credito, ''), COALESCE(tipo_impresora_recibo, 'windows'), COALESCE(papel_recibo, '80mm'),
  COALESCE(copias_recibo, 1), COALESCE(copias_cocina, 1),
  COALESCE(margen_recibo, '{"arriba":0,"abajo":10,"izquierda":0,"derecha":10}'),
  COALESCE(cabecera_recibo, 'GRACIAS POR SU COMPRA'), COALESCE(pie_recibo, ''), COALESCE(recibo_logo, 0),
  COALESCE(logo_full_width, 0), COALESCE(recibo_nombre, 1), COALESCE(recibo_barras, 0),
  COALESCE(recibo_moneda, 'ambos'), COALESCE(recibo_propina, 1), COALESCE(fuente_recibo, 'Courier New'),
  COALESCE(tamano_fuente_recibo, 100), COALESCE(tamano_fuente_cocina, 100)
FROM Configuracion_Local
WHERE id = 1)";

// The placeholders are filled by position from `valores` in SavePrinterConfig, so a new column
// must take the same place in both lists.
constexpr const char* kGuardar = R"(UPDATE Configuracion_Local
SET impresora_recibo = ?, impresora_cocina = ?, impresora_credito = ?, tipo_impresora_recibo = ?, papel_recibo = ?,
  copias_recibo = ?, copias_cocina = ?, margen_recibo = ?, cabecera_recibo = ?, pie_recibo = ?, recibo_logo = ?,
  logo_full_width = ?, recibo_nombre = ?, recibo_barras = ?, recibo_moneda = ?, recibo_propina = ?,
  fuente_recibo = ?, tamano_fuente_recibo = ?, tamano_fuente_cocina = ?
WHERE id = 1)";

// One statement per value, because SavePrinterConfig may leave out the printer or the size while
// still writing the copies.
constexpr const char* kPrincipalImpresora = "UPDATE Estaciones_Impresion SET impresora = ? WHERE es_principal = 1";
constexpr const char* kPrincipalCopias = "UPDATE Estaciones_Impresion SET copias = ? WHERE es_principal = 1";
constexpr const char* kPrincipalTamano = "UPDATE Estaciones_Impresion SET tamano_fuente = ? WHERE es_principal = 1";

// Shared by reading and saving, so both report a closed database with the same text and kind.
Error sinBaseDatos() { return Error{"la base de datos no está abierta", TipoError::Cerrado}; }

// A field of the wrong kind is named, not just the record.
template <class T>
void leer(const nlohmann::json& j, const char* clave, T& v) {
  // A missing or null key leaves `v` as it was; from_json relies on this, having reset the record
  // before the first call.
  auto it = j.find(clave);
  if (it == j.end() || it->is_null()) return;
  try {
    it->get_to(v);
  } catch (const nlohmann::json::exception&) {
    // Replaces the library's exception with one that gives the key and the type expected for T.
    throw puente::CampoInvalido(fmt::format("{} debe ser {}", clave, puente::detalle::tipoEsperado<T>()));
  }
}

}  // namespace

// An ordered object keeps the keys in the order written here; a plain nlohmann::json would sort
// them by name.
nlohmann::ordered_json aJsonOrdenado(const PrinterConfig& c) {
  return {{"impresora_recibo", c.impresora_recibo},
          {"impresora_cocina", c.impresora_cocina},
          {"impresora_credito", c.impresora_credito},
          {"tipo_impresora_recibo", c.tipo_impresora_recibo},
          {"papel_recibo", c.papel_recibo},
          {"copias_recibo", c.copias_recibo},
          {"copias_cocina", c.copias_cocina},
          {"margen_recibo", c.margen_recibo},
          {"cabecera_recibo", c.cabecera_recibo},
          {"pie_recibo", c.pie_recibo},
          {"nombre_empresa", c.nombre_empresa},
          {"recibo_logo", c.recibo_logo},
          {"logo_full_width", c.logo_full_width},
          {"recibo_nombre", c.recibo_nombre},
          {"recibo_barras", c.recibo_barras},
          {"recibo_moneda", c.recibo_moneda},
          {"recibo_propina", c.recibo_propina},
          {"fuente_recibo", c.fuente_recibo},
          {"tamano_fuente_recibo", c.tamano_fuente_recibo},
          {"tamano_fuente_cocina", c.tamano_fuente_cocina}};
}

// Goes through text to turn the ordered object into the plain kind, so the field list exists only
// once. dump() throws on a string that is not valid UTF-8, so the texts must be well formed.
void to_json(nlohmann::json& j, const PrinterConfig& c) { j = nlohmann::json::parse(aJsonOrdenado(c).dump()); }

void from_json(const nlohmann::json& j, PrinterConfig& c) {
  // Reset first, so a reused record keeps no old values. A null then reads as the all-empty
  // record, while other values that are not objects throw.
  c = PrinterConfig{};
  if (!j.is_object()) {
    if (j.is_null()) return;
    throw nlohmann::json::type_error::create(302, "se esperaba un objeto", &j);
  }
  leer(j, "impresora_recibo", c.impresora_recibo);
  leer(j, "impresora_cocina", c.impresora_cocina);
  leer(j, "impresora_credito", c.impresora_credito);
  leer(j, "tipo_impresora_recibo", c.tipo_impresora_recibo);
  leer(j, "papel_recibo", c.papel_recibo);
  leer(j, "copias_recibo", c.copias_recibo);
  leer(j, "copias_cocina", c.copias_cocina);
  leer(j, "margen_recibo", c.margen_recibo);
  leer(j, "cabecera_recibo", c.cabecera_recibo);
  leer(j, "pie_recibo", c.pie_recibo);
  leer(j, "nombre_empresa", c.nombre_empresa);
  leer(j, "recibo_logo", c.recibo_logo);
  leer(j, "logo_full_width", c.logo_full_width);
  leer(j, "recibo_nombre", c.recibo_nombre);
  leer(j, "recibo_barras", c.recibo_barras);
  leer(j, "recibo_moneda", c.recibo_moneda);
  leer(j, "recibo_propina", c.recibo_propina);
  leer(j, "fuente_recibo", c.fuente_recibo);
  leer(j, "tamano_fuente_recibo", c.tamano_fuente_recibo);
  leer(j, "tamano_fuente_cocina", c.tamano_fuente_cocina);
}

// With the default of 1, a stored 0 gives 1, 3 stays 3 and 50 gives 10. `porDefecto` is returned
// as given, without the upper limit.
int64_t copiasGuardadas(int64_t n, int64_t porDefecto) { return n <= 0 ? porDefecto : std::min(n, kMaxCopias); }

// Checks only the upper limit: 0 and negative counts pass, and the caller decides what they mean,
// as SavePrinterConfig does by turning them into 1.
Resultado<void> validarCopias(int64_t n) {
  if (n > kMaxCopias) return fallo(fmt::format("copias inválidas: {} (como máximo {})", n, kMaxCopias), TipoError::Validacion);
  return {};
}

// Fills the record inside the row callback and returns it only after both the query and the
// presence of the row are checked. `nombre_empresa` stays empty, as the query has no column for
// it.
Resultado<PrinterConfig> GetPrinterConfig(App& app) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  PrinterConfig c;
  auto leida = db->consultarFila(kLeer, {}, [&](const bd::Fila& f) {
    // `i` walks the columns in the order of kLeer. Swapping two lines here, or adding a column in
    // only one place, would put values in the wrong fields.
    int i = 0;
    c.impresora_recibo = f.texto(i++);
    c.impresora_cocina = f.texto(i++);
    c.impresora_credito = f.texto(i++);
    c.tipo_impresora_recibo = f.texto(i++);
    c.papel_recibo = f.texto(i++);
    c.copias_recibo = f.entero(i++);
    c.copias_cocina = f.entero(i++);
    c.margen_recibo = f.texto(i++);
    c.cabecera_recibo = f.texto(i++);
    c.pie_recibo = f.texto(i++);
    c.recibo_logo = f.logico(i++);
    c.logo_full_width = f.logico(i++);
    c.recibo_nombre = f.logico(i++);
    c.recibo_barras = f.logico(i++);
    c.recibo_moneda = f.texto(i++);
    c.recibo_propina = f.logico(i++);
    c.fuente_recibo = f.texto(i++);
    c.tamano_fuente_recibo = f.entero(i++);
    c.tamano_fuente_cocina = f.entero(i++);
  });
  if (!leida) return fallo(leida.error());
  // A query that worked but found no row gets its own error kind, so callers can tell it from a
  // database failure.
  if (!*leida) return fallo("no existe la fila de configuración de la terminal", TipoError::NoEncontrado);
  // The stored counts may lie outside the range that saving accepts, so they are corrected here
  // before anyone prints with them.
  c.copias_recibo = copiasGuardadas(c.copias_recibo);
  c.copias_cocina = copiasGuardadas(c.copias_cocina);
  return c;
}

// Takes the record by value because the copy counts are adjusted before they are written.
Resultado<void> SavePrinterConfig(App& app, PrinterConfig c) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  // Both counts are checked before the first write, so one bad count leaves the row and the
  // station as they were.
  for (int64_t n : {c.copias_recibo, c.copias_cocina})
    if (auto v = validarCopias(n); !v) return v;
  if (c.copias_recibo <= 0) c.copias_recibo = 1;
  if (c.copias_cocina <= 0) c.copias_cocina = 1;
  // Same order as the placeholders of kGuardar, with the kitchen size last.
  const bd::Valor valores[] = {c.impresora_recibo, c.impresora_cocina,  c.impresora_credito, c.tipo_impresora_recibo,
                               c.papel_recibo,     c.copias_recibo,     c.copias_cocina,     c.margen_recibo,
                               c.cabecera_recibo,  c.pie_recibo,        c.recibo_logo,       c.logo_full_width,
                               c.recibo_nombre,    c.recibo_barras,     c.recibo_moneda,     c.recibo_propina,
                               c.fuente_recibo,    c.tamano_fuente_recibo, c.tamano_fuente_cocina};
  auto n = db->ejecutar(kGuardar, valores);
  if (!n) return fallo(n.error());
  if (*n == 0) {
    // No row 1: saved into nothing, the screen would say "guardada" and
    // keep nothing. Make the row as start-up does, then save again.
    if (auto r = sembrarFilaConfig(app); !r) return fallo(r.error());
    // `valores` still holds the same data, so the second attempt needs no rebuilding. If it again
    // changes no row, the save is reported as failed rather than as done.
    n = db->ejecutar(kGuardar, valores);
    if (!n) return fallo(n.error());
    if (*n == 0) return fallo("no se pudo guardar la configuración de impresora", TipoError::BaseDatos);
  }
  // The settings row is already written here, so these results do not change the answer. An empty
  // kitchen printer leaves the station with the one it has.
  if (!c.impresora_cocina.empty()) (void)db->ejecutar(kPrincipalImpresora, {c.impresora_cocina});
  (void)db->ejecutar(kPrincipalCopias, {c.copias_cocina});
  // A size of 0 or less is stored in the settings row above but never replaces the station's own
  // size.
  if (c.tamano_fuente_cocina > 0) (void)db->ejecutar(kPrincipalTamano, {c.tamano_fuente_cocina});
  return {};
}

}  // namespace tarvo
