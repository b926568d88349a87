/*
 * Sends one till closing to the cloud: the closing row first, then its transaction lines, then a
 * call that links the branch's sales to it. The payload is first normalised (old keys, date,
 * company, cashier, shift name), because the same values form both the inserted row and the search
 * for it if the cloud says it already exists. A stored closing with the same amounts is taken as
 * this one and its id reused, so a repeated send can finish what an earlier one left undone. The
 * id ties the steps together, so nothing after the insert runs without it.
 */
#include "sync/cierres/envio_cuadre.h"

#include <date/date.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <regex>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/nube/sesion.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "sync/cierres/marca_caja.h"

namespace tarvo::sync::cierres {

namespace {

using Json = nlohmann::json;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::system_clock;
using date::sys_seconds;

// The second column is the fallback that empresaDeFila returns when the first is empty.
constexpr std::string_view kEmpresaFila = "SELECT IFNULL(empresa_id, ''), IFNULL(empresa_id_respaldo, '') "
                                          "FROM Configuracion_Local WHERE id = 1";
// A cloud user id is a UUID; the role test first, then any user.
constexpr std::string_view kCajeroConRol =
    "SELECT id FROM Usuarios WHERE LOWER(rol) IN ('cajero', 'gerente', 'admin', 'master') AND id <> 'cajero-1' "
    "AND id <> 'sistema' AND substr(id, 1, 7) <> 'mesero-' AND length(id) >= 32 ORDER BY id LIMIT 1";
// Ordering by id makes the pick repeatable while the users stay the same. That matters because the
// cashier is part of the search for an existing closing: another pick on a resend would miss the
// row stored before.
constexpr std::string_view kCajeroSinRol =
    "SELECT id FROM Usuarios WHERE id <> 'cajero-1' AND id <> 'sistema' AND substr(id, 1, 7) <> 'mesero-' "
    "AND length(id) >= 32 ORDER BY id LIMIT 1";

// The cloud's day: a fixed UTC−4, whatever the company's zone.
constexpr auto kDesfaseNube = hours(-4);

std::string fechaEn(sys_seconds t) { return date::format("%Y-%m-%d", date::floor<date::days>(t + kDesfaseNube)); }

// RFC 3339 to its date at UTC−4; other long text to its first ten
// characters; short text as it is; none: today there from 06:00, else yesterday.
std::string fechaCierre(const Json& doc, system_clock::time_point ahora) {
  const auto it = doc.find("fecha_cierre");
  if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    // Shifting the instant first lets plain day arithmetic work in cloud time. 09:30 UTC is 05:30
    // there, before six, so it gives yesterday; 10:00 UTC is 06:00 and gives today.
    const auto t = date::floor<seconds>(ahora) + kDesfaseNube;
    const auto dia = date::floor<date::days>(t);
    const bool temprano = t - dia < hours(6);
    return date::format("%Y-%m-%d", temprano ? dia - date::days{1} : dia);
  }
  const std::string& f = it->get_ref<const std::string&>();
  // Group 8 is the whole zone, 9 its sign, 10 and 11 its hours and minutes. Static, so the pattern
  // is compiled once.
  static const std::regex kRfc(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|([+-])(\d{2}):(\d{2}))$)");
  std::smatch m;
  if (std::regex_match(f, m, kRfc)) {
    const auto n = [&](int i) { return std::stoi(m[i].str()); };
    const date::year_month_day d{date::year{n(1)}, date::month{static_cast<unsigned>(n(2))},
                                 date::day{static_cast<unsigned>(n(3))}};
    // The pattern checks digits only; a date such as 2024-02-30 fails here and falls through to
    // its first ten characters.
    if (d.ok()) {
      sys_seconds t = date::sys_days{d} + hours(n(4)) + minutes(n(5)) + seconds(n(6));
      // With Z the offset groups are empty and std::stoi would throw on them, hence the test. An
      // offset is removed to reach UTC: 2024-05-01T23:00:00-05:00 becomes 04:00 UTC on the 2nd,
      // midnight at UTC−4, so the result is 2024-05-02.
      if (m[8] != "Z") {
        const auto desfase = hours(n(10)) + minutes(n(11));
        t -= m[9] == "+" ? desfase : -desfase;
      }
      return fechaEn(t);
    }
  }
  // A bare date of ten characters comes back unchanged, with no zone shift.
  return f.size() > 9 ? f.substr(0, 10) : f;
}

std::string empresaDeFila(App& app) {
  std::string e, respaldo;
  if (auto db = app.db())
    (void)db->consultarFila(kEmpresaFila, {}, [&](const bd::Fila& f) {
      e = f.texto(0);
      respaldo = f.texto(1);
    });
  return e.empty() ? respaldo : e;
}

// Gives "" both without a database and without a matching row; the caller treats the two alike.
std::string primerId(App& app, std::string_view sql) {
  std::string id;
  if (auto db = app.db()) (void)db->consultarFila(sql, {}, [&](const bd::Fila& f) { id = f.texto(0); });
  return id;
}

// Older payload keys take their new names unless the new one is there.
void reformar(Json& doc) {
  for (const auto& [viejo, nuevo] : {std::pair{"ventas_brutas", "sistema_ventas_brutas"},
                                     std::pair{"total_reembolsos", "sistema_gastos_operativos"},
                                     std::pair{"total_neto", "sistema_total_esperado"}}) {
    const auto it = doc.find(viejo);
    if (it == doc.end()) continue;
    // Inserting leaves `it` valid, since this Json keeps its objects in a std::map. When both
    // names are present the new one's value wins and the old is just dropped.
    if (!doc.contains(nuevo)) doc[nuevo] = *it;
    doc.erase(viejo);
  }
  // The transaction lines go too, so the caller must have copied them before this runs.
  for (const char* k : {"id", "transacciones", "total_usd_fisico", "fisicos", "sistema"}) doc.erase(k);
}

// One sign is enough, whether the status or the database's unique-violation text. A false match
// does no harm by itself: the search that follows must still find the stored closing, or the
// insert error is returned.
bool esDuplicado(const http::Respuesta& r) {
  return r.estado == 409 || r.cuerpo.find("23505") != std::string::npos ||
         r.cuerpo.find("duplicate key") != std::string::npos ||
         r.cuerpo.find("violates unique constraint") != std::string::npos;
}

// The first element's id of an array answer, or "".
std::string primerIdDe(const std::string& cuerpo) {
  // Parsing without exceptions turns malformed text into a discarded value, which fails the array
  // test and gives "".
  const Json j = Json::parse(cuerpo, nullptr, false);
  if (!j.is_array() || j.empty() || !j[0].is_object()) return "";
  return nube::campoComoTexto(j[0], "id");
}

// The counted and expected amounts that make a stored closing this one.
constexpr const char* kMontosCierre[] = {"sistema_total_esperado", "real_efectivo_usd", "real_efectivo_bs",
                                         "real_bancos_usd", "real_bancos_bs"};

// The stored closing's id when it is this count (the same amounts), "" when
// there is none; `ajeno` when what the cloud holds under this name is
// another count.
std::string cierreGuardadoDe(const std::string& cuerpo, const Json& doc, bool& ajeno) {
  ajeno = false;
  const Json j = Json::parse(cuerpo, nullptr, false);
  if (!j.is_array() || j.empty() || !j[0].is_object()) return "";
  // Half a cent absorbs rounding: 100.00 and 100.004 are the same count, 100.00 and 100.01 are
  // not. One differing amount is enough to reject the row.
  for (const char* k : kMontosCierre)
    if (std::abs(nube::campoNumero(j[0], k) - nube::campoNumero(doc, k)) > 0.005) {
      ajeno = true;
      return "";
    }
  return nube::campoComoTexto(j[0], "id");
}

}  // namespace

Resultado<void> enviarCuadreRPC(App& app, http::Cliente& cliente, const std::string& url, const std::string& clave,
                                std::string& token, const std::string& payload, system_clock::time_point ahora) {
  Json doc;
  try {
    doc = Json::parse(payload);
  } catch (const Json::exception& e) {
    return fallo(fmt::format("error parseando payload: {}", e.what()), TipoError::Validacion);
  }
  if (!doc.is_object()) return fallo("error parseando payload: se esperaba un objeto", TipoError::Validacion);

  // Copied before reformar erases the key from the document.
  const Json lineas = doc.contains("transacciones") && doc["transacciones"].is_array() ? doc["transacciones"] : Json::array();
  reformar(doc);
  // Presence decides, not value: a counted zero is still a count.
  const bool conConteo = doc.contains("real_bancos_bs") || doc.contains("real_bancos_usd") ||
                         doc.contains("real_efectivo_bs") || doc.contains("real_efectivo_usd");
  // Ends as a success, not an error, with nothing sent. A payload without a count still goes on if
  // it carries lines.
  if (!conConteo && lineas.empty()) {
    logf("[SyncWorker] Omitiendo cierre legacy sin arqueo físico de efectivo/bancos para no corromper cierres en nube");
    return {};
  }

  // Fixed once, so that the inserted row, the duplicate search and the sales link all use the same
  // date.
  const std::string fecha = fechaCierre(doc, ahora);
  doc["fecha_cierre"] = fecha;
  if (!doc.contains("empresa_id") || nube::comoTexto(doc["empresa_id"]).empty()) doc["empresa_id"] = empresaDeFila(app);
  const std::string usuario = recortar(doc.contains("usuario_id") ? nube::comoTexto(doc["usuario_id"]) : "");
  // An id this short cannot be a UUID, which takes 32 hex digits even without hyphens. A user with
  // a fitting role is tried first, then any with a long enough id.
  if (usuario.empty() || usuario == "cajero-1" || usuario.size() < 20) {
    std::string otro = primerId(app, kCajeroConRol);
    if (otro.empty()) otro = primerId(app, kCajeroSinRol);
    if (otro.empty())
      return fallo(fmt::format("cierre sin usuario_id UUID válido para empresa {}; se reintentará al sincronizar usuarios",
                               nube::comoTexto(doc["empresa_id"])),
                   TipoError::Validacion);
    doc["usuario_id"] = otro;
  }
  // The shift name must be final before the body is written, as the duplicate search filters by it
  // too. The till's mark keeps two tills' "Turno 1" apart.
  if (!doc.contains("turno") || nube::comoTexto(doc["turno"]).empty()) doc["turno"] = "Turno 1";
  // One closing a branch's date is the branch's, not the till's.
  if (const std::string t = nube::comoTexto(doc["turno"]); t != "Cierre General") doc["turno"] = t + marcaDeCaja(app);
  const Json sedeJson = doc.contains("sede_id") ? doc["sede_id"] : Json();
  const std::string sede = nube::comoTexto(sedeJson);

  const nube::DestinoNube d{url, clave};
  const std::string cuerpo = puente::escribirJson(doc);
  // The request is built from the token it is given, so a retry can carry a renewed one with the
  // same body. Asking for the representation makes the cloud return the inserted row, where the
  // new id is read.
  auto insertado = nube::enviarRenovando(
      cliente,
      [&](const std::string& t) {
        return http::Peticion{"POST", url + "/rest/v1/cierres_caja",
                              nube::cabecerasNube(d, t, true, "return=representation"), cuerpo};
      },
      token, nube::Renueva::En401y403, [&app] { return nube::RenovarSesionSupabase(app); },
      [](int) { logf("[SyncWorker] Token expirado en cierre_caja, renovando credenciales..."); });
  if (!insertado) return fallo(insertado.error());

  std::string cierreId;
  bool existente = false;
  if (insertado->estado < 300) {
    cierreId = primerIdDe(insertado->cuerpo);
    // Without the id the lines and the sales link would have no closing to point to.
    if (cierreId.empty()) return fallo("no se pudo recuperar el ID del cierre insertado", TipoError::Servidor);
  } else {
    if (esDuplicado(*insertado)) {
      logf("[SyncWorker] Cierre de caja ya existía en la nube para sede {} fecha {}. Recuperando ID existente...", sede,
           fecha);
      // Its own closing: the same shift and cashier, not another of the date.
      auto r = cliente.get(url + "/rest/v1/cierres_caja?sede_id=eq." + nube::escaparConsulta(sede) +
                               "&fecha_cierre=eq." + nube::escaparConsulta(fecha) +
                               "&turno=eq." + nube::escaparConsulta(nube::comoTexto(doc["turno"])) +
                               "&usuario_id=eq." + nube::escaparConsulta(nube::comoTexto(doc["usuario_id"])) +
                               "&select=id,sistema_total_esperado,real_efectivo_usd,real_efectivo_bs,real_bancos_usd,"
                               "real_bancos_bs&order=fecha_registro.desc&limit=1",
                           nube::cabecerasNube(d, token));
      bool ajeno = false;
      // A failed search leaves the id empty and `ajeno` false, so it ends below as the original
      // insert error.
      if (r && r->estado < 300) cierreId = cierreGuardadoDe(r->cuerpo, doc, ajeno);
      // Another till's or another count's closing is not this one sent.
      if (ajeno)
        return fallo(fmt::format("el cierre {} del {} ya existe en la nube con otros montos; este cuadre sigue en cola",
                                 nube::comoTexto(doc["turno"]), fecha),
                     TipoError::Servidor);
      // Marks a recovered closing, the only kind that may already have lines.
      existente = !cierreId.empty();
    }
    if (cierreId.empty()) return fallo("error insertando cierre_caja: " + insertado->cuerpo, TipoError::Servidor);
  }

  if (!lineas.empty()) {
    bool publicar = true;
    if (existente) {
      auto r = cliente.get(url + "/rest/v1/cierres_transacciones?cierre_id=eq." + nube::escaparConsulta(cierreId) +
                               "&select=id&limit=1",
                           nube::cabecerasNube(d, token));
      // One line found is enough to skip them all, since they are posted together in a single
      // request.
      if (r && r->estado < 300) {
        const Json j = Json::parse(r->cuerpo, nullptr, false);
        if (j.is_array() && !j.empty()) {
          logf("[SyncWorker] Cierre recuperado {} ya posee transacciones en la nube; omitiendo duplicados.", cierreId);
          publicar = false;
        }
      }
    }
    Json filas = Json::array();
    for (const auto& l : lineas) {
      if (!l.is_object()) continue;
      Json f{{"cierre_id", cierreId}};
      // Each row gets the same keys, null where the line lacks one, as a bulk insert expects. The
      // contains test is needed because reading a missing key from a const Json is undefined.
      for (const char* k : {"metodo", "banco", "referencia", "monto", "moneda"}) f[k] = l.contains(k) ? l[k] : Json();
      filas.push_back(std::move(f));
    }
    if (publicar && !filas.empty()) {
      auto r = cliente.post(url + "/rest/v1/cierres_transacciones", nube::cabecerasNube(d, token, true),
                            puente::escribirJson(filas));
      if (!r) return fallo(r.error());
      // The closing is already stored at this point. A resend that meets it as a duplicate with
      // equal amounts recovers its id, finds no lines and posts them.
      if (r->estado > 299)
        return fallo("cierre insertado pero fallo insert de transacciones: " + r->cuerpo, TipoError::Servidor);
    }
  }

  // Skipped when the branch is missing, empty or not a string. The answer is ignored, so a failed
  // link does not turn a stored closing into an error.
  if (sedeJson.is_string() && !sede.empty())
    (void)cliente.post(url + "/rest/v1/rpc/vincular_ventas_cierre", nube::cabecerasNube(d, token, true),
                       puente::escribirJson(Json{{"p_cierre_id", cierreId}, {"p_sede_id", sede}, {"p_fecha_cierre", fecha}}));
  return {};
}

}  // namespace tarvo::sync::cierres
