/*
 * Copies a branch's newest closings from the cloud into Cierres_Turno. The entry point settles the
 * session and the destination, asks for the closings, then asks once for the lines of all of them,
 * and turns each closing into its totals and a JSON payload. A closing whose id is not stored yet
 * is inserted; a stored one is rewritten only when its payload has no lines entry and the cloud
 * gave lines. A failed closings request ends the import with an error, while a failed lines
 * request only leaves the closings without lines.
 */
#include "sync/cierres/importar_cierres.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/empresa.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "sync/cierres/marca_caja.h"
#include "sync/cierres/sentencias_cierres.h"

namespace tarvo::sync::cierres {

namespace {

using Json = nlohmann::json;

// The payload built by importar and the insert both read these names, so a column they need has to
// be listed here. fecha_registro goes into the row's creation time and not into the payload.
constexpr std::string_view kSelectCierres =
    "select=id,empresa_id,sede_id,usuario_id,fecha_cierre,turno,sistema_total_esperado,real_efectivo_usd,"
    "real_bancos_usd,real_efectivo_bs,real_bancos_bs,tasa_cambio,diferencia_total,observaciones,fecha_registro";

// `in.(…)` member: double-quoted, with `"` and `\` escaped, then escaped
// as a query component, so no id can add a member or a filter.
std::string miembro(const std::string& id) {
  std::string q = "\"";
  for (char c : id) {
    // The id a"b is written as "a\"b", so the quote inside it cannot end the member early.
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  q += '"';
  // Escaping comes last so that the quotes and backslashes added above are encoded along with the
  // id.
  return nube::escaparConsulta(q);
}

// Groups the lines of all the given closings by cierre_id. A network error, a status other than
// 200 or an unreadable body gives an empty map, so the caller sees the same as for closings that
// have no lines.
std::map<std::string, std::vector<Json>> leerLineas(http::Cliente& cliente, const nube::DestinoNube& d,
                                                    const std::string& token, const std::vector<Json>& cierres) {
  std::map<std::string, std::vector<Json>> porCierre;
  std::string ids;
  for (const auto& c : cierres) {
    // The separator stays bare while a comma inside an id lies within its quotes, so only this one
    // divides members.
    if (!ids.empty()) ids += ',';
    ids += miembro(nube::campoTexto(c, "id"));
  }
  // The limit is shared by the whole batch: with 50 closings it comes to 40 lines each on average.
  auto r = cliente.get(d.url + "/rest/v1/cierres_transacciones?select=id,cierre_id,metodo,moneda,monto,banco,"
                               "referencia&cierre_id=in.(" + ids + ")&limit=2000",
                       nube::cabecerasNube(d, token));
  if (!r || r->estado != 200) return porCierre;
  // With exceptions turned off, malformed text gives a discarded value, which is not an array and
  // so ends at the next test.
  const Json lineas = Json::parse(r->cuerpo, nullptr, false);
  if (!lineas.is_array()) return porCierre;
  for (const auto& l : lineas) {
    if (!l.is_object()) continue;
    // The closing's id becomes the map key and is left out of the line, since the payload that
    // will hold the line already carries it.
    porCierre[nube::campoTexto(l, "cierre_id")].push_back(Json{{"id", nube::campoTexto(l, "id")},
                                                               {"metodo", nube::campoTexto(l, "metodo")},
                                                               {"moneda", nube::campoTexto(l, "moneda")},
                                                               {"monto", nube::campoNumero(l, "monto")},
                                                               {"banco", nube::campoTexto(l, "banco")},
                                                               {"referencia", nube::campoTexto(l, "referencia")}});
  }
  return porCierre;
}

// The three totals fill the table's own columns. They are worked out together with the payload so
// that the columns and the JSON agree.
struct Importado {
  Json payload;
  double total_sistema = 0, total_fisico = 0, diferencia = 0;
};

// `lineas` is only borrowed, and null means that no lines came for this closing: the payload then
// holds a null under "transacciones" instead of a list.
Importado importar(const Json& c, const std::vector<Json>* lineas) {
  // A missing, zero or negative rate becomes 1, so the divisions below never meet a zero. The
  // payload stores the rate used here, not the one received.
  const double tasa = nube::campoNumero(c, "tasa_cambio") > 0 ? nube::campoNumero(c, "tasa_cambio") : 1.0;
  const double efUsd = nube::campoNumero(c, "real_efectivo_usd"), efBs = nube::campoNumero(c, "real_efectivo_bs");
  const double bcUsd = nube::campoNumero(c, "real_bancos_usd"), bcBs = nube::campoNumero(c, "real_bancos_bs");
  // Both bolívar amounts are brought to dollars: 100 USD cash, 50 USD in banks, 4000 Bs cash and
  // 2000 Bs in banks at a rate of 40 give 100 + 50 + 100 + 50 = 300.
  const double gran = efUsd + bcUsd + efBs / tasa + bcBs / tasa;
  std::string turno = nube::campoTexto(c, "turno");
  if (turno.empty()) turno = "Turno 1";
  Importado i;
  // The expected total and the difference are taken as the cloud holds them. Only the counted
  // total is computed here, so the difference is not derived again from the other two.
  i.total_sistema = nube::campoNumero(c, "sistema_total_esperado");
  i.total_fisico = gran;
  i.diferencia = nube::campoNumero(c, "diferencia_total");
  i.payload = Json{{"id", nube::campoTexto(c, "id")},
                   {"sede_id", nube::campoTexto(c, "sede_id")},
                   {"usuario_id", nube::campoTexto(c, "usuario_id")},
                   {"fecha_cierre", nube::campoTexto(c, "fecha_cierre")},
                   {"turno", turno},
                   {"tasa_cambio", tasa},
                   {"sistema_total_esperado", i.total_sistema},
                   {"real_efectivo_usd", efUsd},
                   {"real_efectivo_bs", efBs},
                   {"real_bancos_usd", bcUsd},
                   {"real_bancos_bs", bcBs},
                   {"diferencia_total", i.diferencia},
                   {"gran_total_usd", gran},
                   {"observaciones", nube::campoTexto(c, "observaciones")},
                   {"transacciones", lineas ? Json(*lineas) : Json(nullptr)}};
  return i;
}

}  // namespace

Resultado<int> sincronizarCierresNubeSede(App& app, const std::string& sede, const std::string& token) {
  // These cases are an ordinary "nothing to do", answered with 0 and not with an error.
  if (sede.empty() || sede == "sede-default" || sede == "sede-local" || token.empty()) return 0;
  http::Cliente cliente(std::chrono::seconds(15));
  std::string usar = token;
  // A non-empty token from this call replaces the caller's for both requests below; otherwise the
  // one passed in is used.
  if (auto e = nube::obtenerEmpresaYToken(app, cliente, sede, token); !e.token.empty()) usar = e.token;
  const nube::DestinoNube destino = nube::destinoDe(app);
  if (!destino.configurado()) return fallo(nube::errorNubeNoConfigurada());

  // The descending order is what makes the limit keep the newest 50; the registration time
  // separates closings of the same date.
  auto r = cliente.get(destino.url + "/rest/v1/cierres_caja?" + std::string(kSelectCierres) + "&sede_id=eq." +
                           nube::escaparConsulta(sede) + "&order=fecha_cierre.desc,fecha_registro.desc&limit=50",
                       nube::cabecerasNube(destino, usar));
  if (!r) return fallo(r.error());
  if (r->estado != 200)
    return fallo(fmt::format("error consultando cierres en nube: HTTP {}", r->estado), TipoError::Servidor);
  std::vector<Json> cierres;
  // This parse may throw, unlike the one for the lines: without a readable list there is nothing
  // to import, so the failure is reported with the parser's message.
  try {
    const Json lista = Json::parse(r->cuerpo);
    if (!lista.is_array()) return fallo("error decodificando cierres de la nube: se esperaba una lista", TipoError::Servidor);
    for (const auto& c : lista)
      if (c.is_object()) cierres.push_back(c);
  } catch (const Json::exception& e) {
    return fallo(std::string("error decodificando cierres de la nube: ") + e.what(), TipoError::Servidor);
  }
  // Leaving here also avoids asking for lines with an empty id list.
  if (cierres.empty()) return 0;
  const auto lineas = leerLineas(cliente, destino, usar, cierres);

  auto db = app.db();
  if (!db) return fallo("base de datos no abierta", TipoError::Cerrado);
  int cuenta = 0;
  for (const auto& c : cierres) {
    const std::string id = nube::campoTexto(c, "id");
    const auto it = lineas.find(id);
    // This till's own closings come back under the label its count wrote.
    Json propio = c;
    if (auto t = propio.find("turno"); t != propio.end() && t->is_string()) *t = sinMarcaPropia(app, t->get<std::string>());
    const Importado i = importar(propio, it == lineas.end() ? nullptr : &it->second);
    const std::string payload = puente::escribirJson(i.payload);
    std::string guardado;
    // The callback runs only for a row that exists, so `guardado` stays empty otherwise. A failed
    // read and an absent row both lead to the insert below.
    auto leido = db->consultarFila(kLeerCierreGuardado, {id}, [&](const bd::Fila& f) { guardado = f.texto(0); });
    if (!leido || !*leido) {
      const std::string registro = nube::campoTexto(c, "fecha_registro");
      // `registro` is bound twice: once for datetime(), which turns 10:00:00-04:00 into 14:00:00
      // UTC, and once as the fallback when that gives NULL. A failed insert is not counted and the
      // loop goes on with the next closing.
      if (db->ejecutar(kInsertarCierreImportado, {id, nube::campoTexto(c, "sede_id"), nube::campoTexto(c, "usuario_id"),
                                                  nube::campoTexto(c, "fecha_cierre"), i.total_sistema, i.total_fisico,
                                                  i.diferencia, payload, registro, registro}))
        ++cuenta;
      continue;
    }
    // The payload is searched as text and not parsed: one that already has the key keeps its
    // contents.
    const bool sinLineas = guardado.empty() || guardado == "{}" || guardado.find("\"transacciones\"") == std::string::npos;
    // Without lines from the cloud a rewrite would add nothing, so the stored row is left alone.
    // When it happens, the totals change with the payload, while the dates and the creation time
    // stay.
    if (sinLineas && it != lineas.end() && !it->second.empty()) {
      (void)db->ejecutar(kReescribirCierreImportado, {i.total_sistema, i.total_fisico, i.diferencia, payload, id});
      ++cuenta;
    }
  }
  return cuenta;
}

}  // namespace tarvo::sync::cierres
