// This till's finished sales for a range of company dates.
#include <cctype>

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "pos/base_datos_pos.h"
#include "pos/historial/historial.h"
#include "pos/historial/ventas_locales.h"

namespace tarvo::pos {

namespace {

// Checks the shape alone: ten characters, "-" at positions 4 and 7, digits in the other eight.
// Month and day ranges are not looked at.
bool esFechaEmpresa(std::string_view f) {
  if (f.size() != 10 || f[4] != '-' || f[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(f[i]))) return false;
  return true;
}

}  // namespace

Resultado<puente::TextoJson> ObtenerHistorialVentas(App& app, const std::string& desde, const std::string& hasta) {
  const bool fechas = !desde.empty() && !hasta.empty();
  if (fechas && (!esFechaEmpresa(desde) || !esFechaEmpresa(hasta)))
    return fallo("fecha inválida: se espera AAAA-MM-DD", TipoError::Validacion);
  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  // A single date counts as none: both go down empty and unchecked. The 1000 limit cuts the read
  // before the exact filter below, so a dated list may come out shorter.
  auto ventas = leerVentasLocales(**db, fechas ? desde : "", fechas ? hasta : "", 1000);
  if (!ventas) return fallo(ventas.error());

  const std::string nombreZona = zonaHorariaConfig(app);
  const ZonaEmpresa zona = loadEmpresaLocation(nombreZona);
  std::optional<double> efectiva;  // read on the first row that needs it
  puente::TextoJson filas;
  puente::EscritorJson w(filas.texto);
  w.abrirLista();
  for (const auto& v : *ventas) {
    // The read is a day wider at each end; this keeps the sales whose stamp falls in the range in
    // the company's zone.
    if (fechas && !timestampEnRangoEmpresa(v.fecha, desde, hasta, zona)) continue;
    double tasa = v.tasa_bcv;
    // A stored rate of 1 or less counts as unset. With a cloud rate of 36 and 0.5 points the row
    // shows 36.5; without usable settings the sum is 0 and the stored rate stays.
    if (tasa <= 1) {
      if (!efectiva) {
        auto cfg = GetConfig(app);
        efectiva = cfg ? cfg->tasa_bcv_nube + cfg->puntos_ajuste : 0;
      }
      if (*efectiva > 1) tasa = *efectiva;
    }
    escribirVentaLocal(w, v, zona, tasa, false);
  }
  w.cerrarLista();
  return filas;
}

}  // namespace tarvo::pos
