// The branch's sales from the cloud, this till's when the cloud cannot
// answer. The session is never renewed here: the local list is the answer.
#include <chrono>

#include "core/app/app.h"
#include "core/nube/peticion.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritor_json.h"
#include "platform/registro.h"
#include "pos/historial/historial.h"
#include "pos/historial/nube_historial.h"

namespace tarvo::pos {

namespace {

constexpr auto kLimiteLista = std::chrono::seconds(3);

void logSinConexion(std::string_view causa) {
  logf("[Historial] Sin conexión o tiempo agotado ({}). Retornando historial local SQLite.", causa);
}

std::string urlLista(const AccesoHistorial& a, const std::string& desde, const std::string& hasta) {
  std::string url = a.destino.url + "/rest/v1/ventas_facturas?select=" + kColumnasHistorial +
                    "&sede_id=eq." + nube::escaparConsulta(a.sede);
  if (!a.empresa.empty()) url += "&empresa_id=eq." + nube::escaparConsulta(a.empresa);
  if (!desde.empty() && !hasta.empty()) {
    // The zone's offset now: across a daylight-saving change a bound may be
    // an hour off, which the day either side of the local filter absorbs.
    const ZonaEmpresa zona = loadEmpresaLocation(a.zona);
    const auto ahora = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string offset = formatOffsetRFC3339(zona, ahora);
    url += "&fecha_venta=gte." + nube::escaparConsulta(desde + "T00:00:00" + offset);
    url += "&fecha_venta=lte." + nube::escaparConsulta(hasta + "T23:59:59" + offset);
  }
  return url + "&order=fecha_venta.desc&limit=1000";
}

}  // namespace

Resultado<puente::TextoJson> ObtenerHistorialNube(App& app, const std::string& desde, const std::string& hasta) {
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  const AccesoHistorial a = accesoHistorial(app, std::move(*cfg));
  if (!a.conSesion() || !a.destino.configurado()) return ObtenerHistorialVentas(app, desde, hasta);

  http::Cliente cliente(kLimiteLista);
  auto r = cliente.enviar(
      http::Peticion{"GET", urlLista(a, desde, hasta), nube::cabecerasNube(a.destino, a.token), {}});
  if (!r) {
    // A request that could not even be built is not a lost connection.
    if (r.error().tipo != TipoError::Validacion) logSinConexion(r.error().mensaje);
    return ObtenerHistorialVentas(app, desde, hasta);
  }
  if (r->estado != 200) {
    logSinConexion("<nil>");
    return ObtenerHistorialVentas(app, desde, hasta);
  }
  auto ventas = arregloDeObjetos(r->cuerpo);
  if (!ventas) return ObtenerHistorialVentas(app, desde, hasta);
  FilasNube filas(app, a);
  puente::TextoJson lista;
  puente::EscritorJson w(lista.texto);
  w.abrirLista();
  for (const auto& v : *ventas) w.valor(filas.fila(v, false));
  w.cerrarLista();
  return lista;
}

}  // namespace tarvo::pos
