// Every till's tipped sales of the branch, from the cloud: the function
// first, then the REST table in pages. A page that fails discards the read.
#include <fmt/format.h>

#include "closing/propinas/fuentes.h"
#include "closing/propinas/propinas.h"
#include "core/app/app.h"
#include "core/dinero/dinero.h"
#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/empresa.h"
#include "core/nube/peticion.h"
#include "core/nube/sesion.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/historial/nube_historial.h"
#include "pos/historial/tasas_propinas.h"

namespace tarvo::closing {

using nlohmann::json;

namespace {

// Together with kPorPagina this caps one read at 50 × 1000 = 50,000 rows; both page loops then
// return what they have gathered.
constexpr int kPaginas = 50;
// The page size, the offset step and the REST read's test for the last page all rest on this
// number.
constexpr int kPorPagina = 1000;
constexpr auto kLimiteTiempo = std::chrono::seconds(12);

// The nested ventas_pagos(...) puts a sale's payments inside its own row, which is where
// facturaDeNube looks for them.
constexpr const char* kColumnasPropinasSede =
    "id,id_pos,numero_documento,numero_orden,fecha_venta,cliente_nombre,cajero_nombre,usuario_id,mesero_nombre,"
    "total,descuento,propina,tipo_documento,ventas_pagos(id,tipo_pago,monto,tasa_cambio)";

// A wall-clock time of the company zone with the offset the zone has then.
std::string limite(const std::string& fecha, const char* hora, int h, int m, int s, const ZonaEmpresa& zona) {
  // The fixed positions 0, 5 and 8 fit only YYYY-MM-DD, and std::stoi throws on text that is no
  // number, so fecha must be checked before it comes here.
  auto dia = date::year_month_day{date::year{std::stoi(fecha.substr(0, 4))},
                                  date::month{static_cast<unsigned>(std::stoi(fecha.substr(5, 2)))},
                                  date::day{static_cast<unsigned>(std::stoi(fecha.substr(8, 2)))}};
  // The offset is looked up for this very moment, not for today: on a day when the zone changes
  // its offset, the start and the end can carry different ones. h, m and s must name the same time
  // as the text in hora.
  const auto local = date::local_days{dia} + std::chrono::hours(h) + std::chrono::minutes(m) + std::chrono::seconds(s);
  return fecha + hora + formatOffsetRFC3339(zona, zona.aUTC(local));
}

// Builds the body for one page. It is rebuilt on each send, so a renewed token also replaces the
// credential inside the body and not just the one in the headers.
std::string cuerpoRpc(const std::string& credencial, int pagina, const LimitesFecha& l, const ConfigLocal& cfg) {
  // p_offset counts rows, not pages: page 0 asks from row 0, page 2 from row 2000.
  nlohmann::ordered_json b{{"p_sede_id", cfg.sede_id},
                           {"p_master_key", credencial},
                           {"p_limit", kPorPagina},
                           {"p_offset", pagina * kPorPagina}};
  if (l.conFechas()) {
    b["p_fecha_inicio"] = l.inicio;
    b["p_fecha_fin"] = l.fin;
  }
  return b.dump();
}

// Builds the part of the address that stays the same for the whole read; the page loop appends
// limit and offset to it.
std::string urlRest(const std::string& base, const LimitesFecha& l, const ConfigLocal& cfg) {
  std::string url = base + "/rest/v1/ventas_facturas?select=" + kColumnasPropinasSede +
                    "&sede_id=eq." + nube::escaparConsulta(cfg.sede_id) +
                    "&estado_activo=is.true&propina=gt.0&total=gte.0";
  if (const std::string e = recortar(cfg.empresa_id); !e.empty()) url += "&empresa_id=eq." + nube::escaparConsulta(e);
  // The bounds are escaped because an offset such as +02:00 holds a plus sign, which a query
  // string reads as a space. Both conditions apply to the same column and include their limits.
  if (l.conFechas())
    url += "&fecha_venta=gte." + nube::escaparConsulta(l.inicio) + "&fecha_venta=lte." + nube::escaparConsulta(l.fin);
  // The id breaks ties between sales of the same instant. Without it their order could differ from
  // one request to the next, and paging by offset could then repeat or skip a row.
  return url + "&order=fecha_venta.desc,id.desc";
}

// Sends with one renewal on 401 when `renueva`; tells whether a renewal was
// tried and failed.
struct Envio {
  Resultado<http::Respuesta> r;
  bool renovacionFallida = false;
};
Envio enviar(App& app, http::Cliente& cliente, const std::function<http::Peticion(const std::string&)>& construir,
             std::string& token, bool renueva) {
  Envio e{fallo("sin envío"), false};
  // Captures e by reference to note the outcome while the send is still running. An empty token
  // counts as a failed renewal too. When no renewal is tried the flag stays false, so callers can
  // tell a plain 401 from one whose renewal failed.
  auto renovar = [&]() -> Resultado<std::string> {
    auto n = nube::RenovarSesionSupabase(app);
    if (!n || n->empty()) e.renovacionFallida = true;
    return n;
  };
  e.r = nube::enviarRenovando(cliente, construir, token, renueva ? nube::Renueva::Solo401 : nube::Renueva::Nunca,
                              renovar);
  return e;
}

// Turns one cloud row into the sale record the report uses. The name, cashier and rate each go
// through a chain of fallbacks, and the flags and the cash split are worked out last, from fields
// already filled in.
PropinaFacturaItem facturaDeNube(const json& fila, const pos::TasasPropinas& locales, double tasaEfectiva,
                                 const std::string& usuarioId, const std::string& usuarioNombre) {
  PropinaFacturaItem f;
  f.id = nube::campoComoTexto(fila, "id");
  f.id_pos = nube::campoComoTexto(fila, "id_pos");
  f.numero_documento = nube::campoComoTexto(fila, "numero_documento");
  f.numero_orden = nube::campoComoTexto(fila, "numero_orden");
  f.fecha_creacion = nube::campoComoTexto(fila, "fecha_venta");
  // An unnamed customer shows the order number, and a sale without that either shows the generic
  // label. Both name fields get the same text.
  std::string nombre = recortar(nube::campoComoTexto(fila, "cliente_nombre"));
  if (nombre.empty()) nombre = recortar(f.numero_orden);
  if (nombre.empty()) nombre = "Venta Rápida";
  f.nombre_eventual = f.cliente_nombre = nombre;
  std::string cajero = recortar(nube::campoComoTexto(fila, "cajero_nombre"));
  if (cajero.empty()) cajero = "Cajero";
  f.cajero = f.cajero_nombre = cajero;
  f.usuario_id = nube::campoComoTexto(fila, "usuario_id");
  f.mesero_nombre = recortar(nube::campoComoTexto(fila, "mesero_nombre"));
  // The unrounded tip is kept for the bolívar amount below; f.propina holds the rounded one.
  const double propina = nube::campoNumero(fila, "propina");
  f.total = round2(nube::campoNumero(fila, "total"));
  f.descuento = round2(nube::campoNumero(fila, "descuento"));
  f.propina = round2(propina);
  f.tipo_documento = nube::campoComoTexto(fila, "tipo_documento");

  double tasa = 0;
  if (const json& pagos = nube::campo(fila, "ventas_pagos"); pagos.is_array())
    for (const auto& p : pagos) {
      f.pagos.push_back(PropinaPagoItem{nube::campoComoTexto(p, "id"), recortar(nube::campoComoTexto(p, "tipo_pago")),
                                        round2(nube::campoNumero(p, "monto")), nube::campoNumero(p, "tasa_cambio")});
      // The first payment rate above 1 wins: rates 0, 36.5 and 40 give 36.5. A rate of 1 or less
      // counts as not known.
      if (tasa <= 1 && f.pagos.back().tasa_cambio > 1) tasa = f.pagos.back().tasa_cambio;
    }
  auto local = [&](const std::string& id) -> double {
    if (id.empty()) return 0;
    auto it = locales.tasas.find(id);
    return it == locales.tasas.end() ? 0 : it->second;
  };
  // With no usable payment rate, the till's own rate is looked up by id_pos, then by id, and only
  // then does the caller's rate apply. That last one is taken as it comes, even when it is 1 or
  // less.
  if (tasa <= 1) tasa = local(f.id_pos);
  if (tasa <= 1) tasa = local(f.id);
  if (tasa <= 1) tasa = tasaEfectiva;
  f.tasa_bcv = tasa;
  // Multiplies before rounding: a tip of 1.004 at rate 100 gives 100.40, while the rounded tip of
  // 1.00 would give 100.00.
  f.propina_bs = round2(propina * tasa);
  f.es_mi_usuario = coincideUsuarioActivoPropina(f.usuario_id, f.cajero, usuarioId, usuarioNombre);
  f.es_local = locales.ids.count(f.id) > 0 || (!f.id_pos.empty() && locales.ids.count(f.id_pos) > 0);
  // Must follow the payments and f.propina, since the split is computed from both.
  aplicarMetodosYCashSplit(f);
  return f;
}

}  // namespace

// Judges the shape alone: "a.b.c" passes, "a.b" and ".b.c" do not. The answer decides whether the
// credential travels as a bearer and may be renewed. front() and back() need a non-empty string,
// which the count of two dots guarantees.
bool esTokenSesion(const std::string& token) {
  if (std::count(token.begin(), token.end(), '.') != 2) return false;
  // Three parts, none of them empty: "a..b" is no token.
  return token.front() != '.' && token.back() != '.' && token.find("..") == std::string::npos;
}

LimitesFecha limitesFechaPropinas(const std::string& desdeDado, const std::string& hastaDado, const std::string& zona) {
  // Only dates of the checked form become bounds.
  auto desde = leerFechaPropinas(desdeDado), hasta = leerFechaPropinas(hastaDado);
  // Both bounds or none: one missing or malformed date drops the other as well, so a half-open
  // range never goes out.
  if (!desde || !hasta || desde->empty() || hasta->empty()) return {};
  const ZonaEmpresa z = loadEmpresaLocation(zona);
  return {limite(*desde, "T00:00:00", 0, 0, 0, z), limite(*hasta, "T23:59:59.999", 23, 59, 59, z)};
}

// Reads the branch's sales through the cloud function, page by page, and returns the raw rows. The
// result is all or nothing: an error on a later page also drops the rows of the earlier ones, and
// the caller then starts over with the REST read.
Resultado<std::vector<json>> fetchPropinasViaRPC(App& app, http::Cliente& cliente, std::string& token, bool esSesion,
                                                 const LimitesFecha& limites, const ConfigLocal& cfg) {
  const nube::DestinoNube d = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  const bool conSesion = esSesion && !token.empty();
  std::vector<json> filas;
  for (int pagina = 0; pagina < kPaginas; ++pagina) {
    // The cloud's function authenticates the terminal by this credential.
    auto construir = [&](const std::string& t) {
      // With a session, the token t serves as both bearer and body credential. Without one, the
      // headers carry the project key and only the body carries the terminal's master key.
      return http::Peticion{"POST", d.url + "/rest/v1/rpc/pos_obtener_propinas_sede",
                            nube::cabecerasNube(d, conSesion ? t : d.clave, true),
                            cuerpoRpc(conSesion ? t : cfg.master_key, pagina, limites, cfg)};
    };
    auto e = enviar(app, cliente, construir, token, conSesion);
    if (!e.r) return fallo(e.r.error());
    // Tested before the general status check so that a failed renewal is reported as an
    // authorization error and not as a server one.
    if (e.r->estado == 401 && e.renovacionFallida) return fallo("sesión expirada", TipoError::Autorizacion);
    if (e.r->estado != 200)
      return fallo(fmt::format("rpc status {}: {}", e.r->estado, e.r->cuerpo), TipoError::Servidor);
    // Parsing without exceptions yields a discarded value on bad text, which the is_object test
    // then turns away.
    const json j = json::parse(e.r->cuerpo, nullptr, false);
    if (!j.is_object()) return fallo("rpc respuesta inválida", TipoError::Servidor);
    // A status of 200 is not enough: ok must be the boolean true. The is_boolean test comes first
    // because indexing a const json by a key it lacks is undefined.
    if (!nube::campo(j, "ok").is_boolean() || !j["ok"].get<bool>())
      return fallo("rpc error: " + nube::campoComoTexto(j, "error"), TipoError::Servidor);
    const json& rows = nube::campo(j, "rows");
    // A null rows is accepted as a page without sales; any other value that is not a list is an
    // error.
    if (!rows.is_null() && !rows.is_array()) return fallo("rpc respuesta inválida", TipoError::Servidor);
    if (rows.is_array())
      for (const auto& r : rows) filas.push_back(r);
    const bool mas = nube::campo(j, "has_more").is_boolean() && j["has_more"].get<bool>();
    // An empty page ends the read even if has_more is true, so a function that keeps promising
    // more cannot hold the loop until the page limit.
    if (!mas || !rows.is_array() || rows.empty()) break;
  }
  return filas;
}

// The same read straight from the table. There is no has_more here, so the length of each page
// tells whether another follows.
Resultado<std::vector<json>> fetchPropinasViaRESTPaginado(App& app, http::Cliente& cliente, std::string& token,
                                                          bool esSesion, const LimitesFecha& limites,
                                                          const ConfigLocal& cfg) {
  const nube::DestinoNube d = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  // Only a session token is a bearer, and only a session can be renewed.
  const bool conSesion = esSesion && !token.empty();
  const std::string base = urlRest(d.url, limites, cfg);
  std::vector<json> filas;
  for (int pagina = 0; pagina < kPaginas; ++pagina) {
    const int desde = pagina * kPorPagina;
    auto construir = [&](const std::string& t) {
      auto c = nube::cabecerasNube(d, conSesion ? t : d.clave);
      c.emplace_back("Range-Unit", "items");
      // Range includes both ends, hence the minus 1: page 2 asks for 2000-2999, the same rows as
      // limit=1000 and offset=2000.
      c.emplace_back("Range", fmt::format("{}-{}", desde, desde + kPorPagina - 1));
      return http::Peticion{"GET", fmt::format("{}&limit={}&offset={}", base, kPorPagina, desde), std::move(c), {}};
    };
    auto e = enviar(app, cliente, construir, token, conSesion);
    if (!e.r) return fallo(e.r.error());
    // Without a session there is nothing to renew, so a 401 is final at once.
    if (e.r->estado == 401 && (e.renovacionFallida || !conSesion))
      return fallo("rest unauthorized", TipoError::Autorizacion);
    // 206 is the normal answer to a request for part of the rows.
    if (e.r->estado != 200 && e.r->estado != 206)
      return fallo(fmt::format("rest status {}", e.r->estado), TipoError::Servidor);
    auto pag = pos::arregloDeObjetos(e.r->cuerpo);
    if (!pag) return fallo("rest respuesta inválida", TipoError::Servidor);
    const std::size_t n = pag->size();
    for (auto& r : *pag) filas.push_back(std::move(r));
    // A short page is the last. With exactly 2000 sales a third request is made, and its empty
    // page ends the loop.
    if (n < static_cast<std::size_t>(kPorPagina)) break;
  }
  return filas;
}

// Entry point of the branch read: checks that the till is linked, settles the credential, tries
// the function and then the table, and turns the surviving rows into sale records. A failure is
// returned only when the till is not linked or both reads fail.
Resultado<PropinasSede> obtenerPropinasSedePaginado(App& app, const std::string& desde, const std::string& hasta,
                                                    const std::string& usuarioId, const std::string& usuarioNombre,
                                                    double tasa, const ConfigLocal& cfg) {
  const std::string sede = recortar(cfg.sede_id);
  std::string token = recortar(cfg.master_key);
  if (sede.empty() || sede == "sede-default" || token.empty()) return fallo("terminal sin vinculación nube");

  http::Cliente cliente(kLimiteTiempo);
  const bool esSesion = esTokenSesion(token);
  if (esSesion) {
    // If this exchange fails, the stored token stays in use. The variable is handed on by
    // reference, so both reads work on the same token.
    auto e = nube::obtenerEmpresaYToken(app, cliente, cfg.sede_id, token);
    if (!e.error && !e.token.empty()) token = e.token;
  }

  const LimitesFecha limites = limitesFechaPropinas(desde, hasta, nombreZonaOPredeterminada(cfg.zona_horaria));
  PropinasSede r{{}, "sede_rpc"};
  auto filas = fetchPropinasViaRPC(app, cliente, token, esSesion, limites, cfg);
  if (!filas) {
    logf("[Propinas] RPC no disponible o error ({}). Intentando consulta REST paginada filtrada...",
         filas.error().mensaje);
    // Replaces the failed result entirely, so rows of the two sources never mix. If this fails
    // too, its error is the one returned; the first is only logged.
    filas = fetchPropinasViaRESTPaginado(app, cliente, token, esSesion, limites, cfg);
    if (!filas) return fallo(filas.error());
    r.origen = "sede_rest";
  }

  const pos::TasasPropinas locales = pos::cargarTasasYIDsLocalesPropinas(app);
  for (const auto& fila : *filas) {
    // The function's rows are not filtered by the request, so the tip and total rules of the REST
    // address are applied again, and document types are checked only here. Writing !(x > 0) also
    // rejects a NaN tip.
    if (!(nube::campoNumero(fila, "propina") > 0) || nube::campoNumero(fila, "total") < 0 ||
        esDocumentoExcluidoPropina(nube::campoComoTexto(fila, "tipo_documento")))
      continue;
    r.facturas.push_back(facturaDeNube(fila, locales, tasa, usuarioId, usuarioNombre));
  }
  return r;
}

}  // namespace tarvo::closing
