/*
 * Joins the system clock to the zone name held in the settings row, so that callers get the
 * current instant ready to be rendered as company time. ahoraEmpresaRFC3339 runs the whole chain:
 * settings query, zone lookup, split of the clock reading, text. Without a database or a name in
 * the settings, the chain goes on with the default zone.
 */
#include "core/zona_horaria/ahora_empresa.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

constexpr std::string_view kLeerZonaHoraria =
    "SELECT COALESCE(NULLIF(TRIM(zona_horaria), ''), 'America/Caracas') FROM Configuracion_Local WHERE id = 1";

}  // namespace

std::string nombreZonaOPredeterminada(std::string_view nombre) {
  nombre = recortarEspacios(nombre);
  return std::string(nombre.empty() ? kZonaPredeterminada : nombre);
}

std::string zonaHorariaConfig(App& app) {
  auto db = app.db();
  if (!db) return std::string(kZonaPredeterminada);
  std::string nombre;
  // A missing row or an unreadable table leaves the name empty: the default.
  (void)db->consultarFila(kLeerZonaHoraria, {}, [&](const bd::Fila& f) { nombre = f.texto(0); });
  return nombreZonaOPredeterminada(nombre);
}

InstanteEmpresa enZonaEmpresa(std::chrono::system_clock::time_point ahora, std::string_view zona) {
  // Rounding down, not towards zero, keeps the remainder in [0, 1 s) even before 1970, the range
  // fraccion promises.
  const auto s = date::floor<std::chrono::seconds>(ahora);
  return InstanteEmpresa{s, ahora - s, loadEmpresaLocation(zona)};
}

InstanteEmpresa ahoraEmpresa(App& app) {
  return enZonaEmpresa(std::chrono::system_clock::now(), zonaHorariaConfig(app));
}

std::string ahoraEmpresaRFC3339(App& app) { return marcaRFC3339(ahoraEmpresa(app)); }

}  // namespace tarvo
