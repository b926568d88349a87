/*
 * Lists the closings stored in the database in two passes: the query copies the columns of at most
 * 100 rows, then a loop over the finished list fills the rest from each row's JSON document and
 * the settings. A failed query ends in an error, while missing settings or an unreadable document
 * only leave defaults in place. Many figures are held under two names, and the second is copied
 * from the first once defaults and fallbacks have been applied. The cloud refresh is a separate
 * call that hands the work to the closing services; listing never starts it.
 */
#include "closing/historial/historial_turnos.h"

#include "closing/cuadre/sentencias_cuadre.h"
#include "closing/cuadre/ticket_turno.h"
#include "closing/servicios_closing.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/campos.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::closing {

namespace {

// A count saved here is listed once: its cloud copy, imported under the
// cloud's id and user, is left out.
const std::string kHistorial = std::string(
    "SELECT c.id, IFNULL(c.sede_id, ''), IFNULL(c.usuario_id, ''), IFNULL(u.nombre, ''), IFNULL(c.fecha_cierre, ''), "
    "IFNULL(c.total_sistema, 0.0), IFNULL(c.total_fisico, 0.0), IFNULL(c.diferencia, 0.0), "
    "IFNULL(c.payload_json, '{}'), IFNULL(c.created_at, ''), CASE WHEN o.id IS NULL THEN 1 ELSE 0 END\n"
    "FROM Cierres_Turno c\n"
    "LEFT JOIN Usuarios u ON u.id = c.usuario_id\n"
    "LEFT JOIN Sync_Outbox o ON o.id = c.id AND o.entidad = 'cuadre_detallado'\n"
    "WHERE 1") + std::string(sql::kSinCopiasDelMismoConteo) +
    "\nORDER BY c.created_at DESC, c.id DESC\n"
    "LIMIT 100";

// The first name that is not blank after trimming wins, so a branch name made only of spaces gives
// way to the company's.
std::string nombreSedeHistorial(const ConfigLocal& cfg) {
  if (auto s = recortar(cfg.nombre_local); !s.empty()) return s;
  if (auto s = recortar(cfg.nombre_empresa); !s.empty()) return s;
  return "Sede Principal";
}

// An imported closing may leave a column at 0 and carry the figure in its document.
double columnaODocumento(double columna, const nlohmann::json& doc, const char* clave) {
  // A null column also arrives as 0, through the IFNULL in kHistorial. With the column at 0 and
  // 125.5 in the document the result is 125.5; with the column at 80 the document is not
  // consulted. The test is for exactly 0, so even a difference of 0.01 keeps the column.
  return columna == 0 ? nube::campoNumero(doc, clave, columna) : columna;
}

}  // namespace

// An ordered_json keeps the keys in the order written here. `desglose_json` goes out as the stored
// text, not as a nested object, while `transacciones` becomes an array, empty when there are none.
nlohmann::ordered_json aJson(const HistorialCierreTurnoItem& h) {
  return {{"id", h.id},
          {"sede_id", h.sede_id},
          {"sede_nombre", h.sede_nombre},
          {"usuario_id", h.usuario_id},
          {"usuario_nombre", h.usuario_nombre},
          {"cajero", h.cajero},
          {"fecha_cierre", h.fecha_cierre},
          {"hora_cierre", h.hora_cierre},
          {"turno", h.turno},
          {"turno_id", h.turno_id},
          {"tasa_cambio", h.tasa_cambio},
          {"total_sistema", h.total_sistema},
          {"total_esperado_usd", h.total_esperado_usd},
          {"total_fisico", h.total_fisico},
          {"total_fisico_usd", h.total_fisico_usd},
          {"diferencia", h.diferencia},
          {"diferencia_usd", h.diferencia_usd},
          {"real_efectivo_bs", h.real_efectivo_bs},
          {"efectivo_bs", h.efectivo_bs},
          {"real_efectivo_usd", h.real_efectivo_usd},
          {"efectivo_usd", h.efectivo_usd},
          {"real_bancos_bs", h.real_bancos_bs},
          {"bancos_bs", h.bancos_bs},
          {"real_bancos_usd", h.real_bancos_usd},
          {"bancos_usd", h.bancos_usd},
          {"observaciones", h.observaciones},
          {"desglose_json", h.desglose_json},
          {"transacciones", h.transacciones},
          {"created_at", h.created_at},
          {"sincronizado", h.sincronizado}};
}

Resultado<std::vector<HistorialCierreTurnoItem>> ObtenerHistorialCierresTurno(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  std::vector<HistorialCierreTurnoItem> lista;
  // The indexes follow the SELECT list of kHistorial, so a column added or moved there has to be
  // matched here.
  auto q = (*db)->consultar(kHistorial, {}, [&](const bd::Fila& f) {
    HistorialCierreTurnoItem h;
    h.id = f.texto(0);
    h.sede_id = f.texto(1);
    h.usuario_id = f.texto(2);
    h.usuario_nombre = f.texto(3);
    h.fecha_cierre = f.texto(4);
    h.total_sistema = f.real(5);
    h.total_fisico = f.real(6);
    h.diferencia = f.real(7);
    h.desglose_json = f.texto(8);
    h.created_at = f.texto(9);
    // Column 10 is 1 when the outer join found no 'cuadre_detallado' outbox row with the closing's
    // id.
    h.sincronizado = f.entero(10) == 1;
    lista.push_back(std::move(h));
  });
  if (!q) return fallo(q.error().envolver("error leyendo el historial de cierres de turno"));

  // A failed settings read does not fail the list: a default ConfigLocal takes its place for the
  // branch name and the time zone.
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  const std::string sede = nombreSedeHistorial(cfg);
  for (auto& h : lista) {
    nlohmann::json doc = nlohmann::json::object();
    if (!h.desglose_json.empty() && h.desglose_json != "{}") {
      // With exceptions turned off, malformed text gives a discarded value instead of throwing.
      // That value, like an array or a null, is no object, so `doc` stays the empty object and the
      // field reads below still have one to work on.
      auto j = nlohmann::json::parse(h.desglose_json, nullptr, false);
      if (j.is_object()) doc = std::move(j);
    }
    h.sede_nombre = nube::campoTexto(doc, "sede_nombre");
    // The branch name kept in the document wins, since the settings only describe this terminal's
    // own branch.
    if (h.sede_nombre.empty()) h.sede_nombre = sede;
    h.turno = nube::campoTexto(doc, "turno");
    h.tasa_cambio = nube::campoNumero(doc, "tasa_cambio");
    // The document names these figures differently from the table, hence the keys that do not
    // match the members. The cash and bank amounts below have no column in the query and come from
    // the document alone.
    h.total_sistema = columnaODocumento(h.total_sistema, doc, "sistema_total_esperado");
    h.total_fisico = columnaODocumento(h.total_fisico, doc, "gran_total_usd");
    h.diferencia = columnaODocumento(h.diferencia, doc, "diferencia_total");
    h.real_efectivo_bs = nube::campoNumero(doc, "real_efectivo_bs");
    h.real_efectivo_usd = nube::campoNumero(doc, "real_efectivo_usd");
    h.real_bancos_bs = nube::campoNumero(doc, "real_bancos_bs");
    h.real_bancos_usd = nube::campoNumero(doc, "real_bancos_usd");
    h.observaciones = nube::campoTexto(doc, "observaciones");
    // Entries that are not objects are dropped, and a missing or non-array value leaves the list
    // empty.
    if (const auto it = doc.find("transacciones"); it != doc.end() && it->is_array())
      for (const auto& t : *it)
        if (t.is_object()) h.transacciones.push_back(t);

    // Defaults go in before the copies: a blank shift gives "Turno 1" in both `turno` and
    // `turno_id`. Copying first would leave the second name blank.
    if (h.turno.empty()) h.turno = "Turno 1";
    h.turno_id = h.turno;
    if (h.usuario_nombre.empty()) h.usuario_nombre = "Cajero";
    h.cajero = h.usuario_nombre;
    h.total_esperado_usd = h.total_sistema;
    h.total_fisico_usd = h.total_fisico;
    h.diferencia_usd = h.diferencia;
    h.efectivo_bs = h.real_efectivo_bs;
    h.efectivo_usd = h.real_efectivo_usd;
    h.bancos_bs = h.real_bancos_bs;
    h.bancos_usd = h.real_bancos_usd;
    // Stamped in UTC; the cashier reads the company's clock.
    if (const auto hora = horaEmpresaCierreTurno(h.created_at, cfg.zona_horaria); hora.size() > 15)
      h.hora_cierre = hora.substr(11, 5);
  }
  return lista;
}

// A failed settings read also answers 0 and not its error, so an error can reach the caller only
// from the service call. The branch id is trimmed before the test and passed on trimmed.
Resultado<int> SincronizarCierresTurnoNube(App& app) {
  auto cfg = GetConfig(app);
  if (!cfg) return 0;
  const std::string sede = recortar(cfg->sede_id);
  if (sede.empty() || cfg->master_key.empty()) return 0;
  auto& s = serviciosClosing(app);
  return s.sincronizarCierresNubeSede(app, sede, cfg->master_key);
}

}  // namespace tarvo::closing
