/*
 * Builds the tips report: it checks the dates, works out the exchange rate and the signed-in user,
 * reads the sales from the cloud or from this till, and hands them to the report builder. A failed
 * cloud read turns into a local one, marked as such in the report; only a failed local read ends
 * in an error.
 */
#include "closing/propinas/propinas.h"

#include <date/date.h>

#include "closing/propinas/fuentes.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/texto/minusculas.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::closing {

namespace {

bool esDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::pair<std::string, std::string> resolverUsuarioActivoPropinas(App& app) {
  std::string id = recortar(app.CurrentUserID());
  std::string nombre;
  // The lookup's own failure is ignored: the id is still returned, with an empty name.
  if (auto db = app.db(); db && !id.empty())
    (void)db->consultarFila("SELECT nombre FROM Usuarios WHERE id = ?", {id},
                            [&](const bd::Fila& f) { nombre = recortar(f.texto(0)); });
  return {std::move(id), std::move(nombre)};
}

Resultado<std::string> leerFechaPropinas(const std::string& fecha) {
  std::string f = recortar(fecha);
  if (f.empty()) return f;
  // The shape is settled first, so std::stoi below only sees digits and cannot throw.
  bool forma = f.size() == 10 && f[4] == '-' && f[7] == '-';
  for (std::size_t i = 0; forma && i < f.size(); ++i)
    if (i != 4 && i != 7 && !esDigito(f[i])) forma = false;
  if (forma) {
    const date::year_month_day d{date::year{std::stoi(f.substr(0, 4))},
                                 date::month{static_cast<unsigned>(std::stoi(f.substr(5, 2)))},
                                 date::day{static_cast<unsigned>(std::stoi(f.substr(8, 2)))}};
    // Refuses days the calendar lacks: 2026-02-30 has the right shape but fails here.
    if (d.ok()) return f;
  }
  return fallo("fecha inválida «" + fecha + "»: se espera AAAA-MM-DD, por ejemplo 2026-03-01", TipoError::Validacion);
}

Resultado<ReportePropinasPOS> ObtenerPropinasCaja(App& app, const std::string& modoDado, const std::string& desdeDado,
                                                  const std::string& hastaDado) {
  auto desde = leerFechaPropinas(desdeDado);
  if (!desde) return fallo(desde.error());
  auto hasta = leerFechaPropinas(hastaDado);
  if (!hasta) return fallo(hasta.error());
  const std::string modo = minusculasUnicode(recortarEspacios(modoDado)) == "sede" ? "sede" : "local";

  ConfigLocal cfg;
  if (auto c = GetConfig(app)) cfg = std::move(*c);
  double tasa = cfg.tasa_bcv_nube + cfg.puntos_ajuste;
  // Written as a negation so that a NaN also becomes 1, which a plain `tasa <= 1` would let
  // through.
  if (!(tasa > 1)) tasa = 1;
  auto [usuarioId, usuarioNombre] = resolverUsuarioActivoPropinas(app);

  std::string origen = "local", advertencia;
  Resultado<std::vector<PropinaFacturaItem>> facturas = std::vector<PropinaFacturaItem>{};
  if (modo == "sede") {
    auto sede = obtenerPropinasSedePaginado(app, *desde, *hasta, usuarioId, usuarioNombre, tasa, cfg);
    if (sede) {
      origen = sede->origen;
      facturas = std::move(sede->facturas);
    } else {
      logf("[Propinas] Error consultando sede ({}), usando respaldo local.", sede.error().mensaje);
      facturas = obtenerPropinasLocalSQLite(app, *desde, *hasta, usuarioId, usuarioNombre, tasa);
      // `modo` stays "sede", what was asked for, while `origen` tells where the sales really came
      // from.
      origen = "local_fallback";
      advertencia = kAdvertenciaRespaldoLocal;
    }
  } else {
    facturas = obtenerPropinasLocalSQLite(app, *desde, *hasta, usuarioId, usuarioNombre, tasa);
  }
  if (!facturas) return fallo(facturas.error());
  // The user's id and name are moved out only here, after the reads that take them by reference.
  return construirReportePropinasPOS(modo, std::move(origen), std::move(advertencia), std::move(usuarioId),
                                     std::move(usuarioNombre), std::move(*facturas));
}

}  // namespace tarvo::closing
