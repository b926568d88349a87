/*
 * Checks the cash count sent by the page and records it as a closing. leerEntradaCuadre turns the
 * positional arguments into an EntradaCuadre or refuses them; guardarCuadreDetallado then resolves
 * date, company, user and window, and in one transaction numbers the closing, queues its payload
 * for the cloud, inserts its row and stamps the sales and payments it covers. One id ties the
 * payload, both rows and the stamps together. Saves run one at a time under a lock held in the
 * app's state, and the draft is cleared only after the commit.
 */
#include "closing/cuadre/guardar_cuadre.h"

#include <fmt/format.h>

#include <cmath>
#include <mutex>

#include "closing/borradores/borrador_cierre.h"
#include "closing/cuadre/sentencias_cuadre.h"
#include "closing/turno/clausula_sede.h"
#include "closing/turno/fecha_negocio.h"
#include "closing/usuarios/usuario_cierre.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/dinero/dinero.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/cola_nube.h"

namespace tarvo::closing {

namespace {

constexpr std::string_view kContextoCuadre = "error guardando el cuadre";
// Far above any till's day, in dollars or bolívares: beyond it a figure is a slip.
constexpr double kMontoMaximoCuadre = 1e12;

// One save at a time: the date's closings are counted and its sales stamped
// by one closing before the next looks.
struct CandadoCuadre {
  std::mutex m;
  // Last number used in an id, read and written only while m is held.
  int64_t ultimoId = 0;
};

// The copias fragment is optional; templates that do not name it ignore it.
std::string sentenciaCuadre(std::string_view plantilla, const ClausulaSede& cl, std::string_view copias = "") {
  return fmt::format(fmt::runtime(plantilla), fmt::arg("sede", cl.condicion), fmt::arg("copias", copias));
}

// Lays the arguments out as the placeholders come: those before the branch condition, the branch
// values, those after. Stamping the sales gives id, branch, start, end.
std::vector<bd::Valor> argumentosCuadre(std::initializer_list<bd::Valor> antes, const ClausulaSede& cl,
                               std::initializer_list<bd::Valor> despues = {}) {
  std::vector<bd::Valor> a(antes);
  a.insert(a.end(), cl.args.begin(), cl.args.end());
  a.insert(a.end(), despues);
  return a;
}

// The day after the current one at a fixed UTC-4. At 2026-03-10 02:00 UTC it is still the 9th
// there, so the result is 2026-03-10.
std::string hoyMenos4Siguiente(std::chrono::system_clock::time_point ahora) {
  const auto enCaracas = date::floor<date::days>(ahora - std::chrono::hours(4)) + date::days{1};
  return date::format("%Y-%m-%d", enCaracas);
}

// The window of the date; a date that does not parse keeps the old fallback
// (its text from 04:00, to 10:00 of tomorrow at UTC−4), which stamps nothing.
RangoTurno ventanaCuadre(App& app, const std::string& fecha, std::chrono::system_clock::time_point ahora) {
  if (auto r = obtenerRangoTurno(app, fecha)) return *r;
  return {fecha + "T04:00:00", hoyMenos4Siguiente(ahora) + "T10:00:00"};
}

// The configured company wins; only a blank one is looked up in the app's own database, and if
// that fails too the result is empty and the save goes on.
std::string empresaCuadre(App& app, const ConfigLocal& cfg) {
  std::string e = recortar(cfg.empresa_id);
  if (!e.empty()) return e;
  if (auto db = app.db()) (void)db->consultarFila(sql::kEmpresaRespaldo, {}, [&](const bd::Fila& f) { e = f.texto(0); });
  return e;
}

// Returns 0 on a failed read as well, and touches error only then. The caller must test error
// before using the count, or a failure would pass for a day without closings.
int64_t contarEnCuadre(bd::Enlace& tx, std::string_view s, std::span<const bd::Valor> args, Resultado<void>& error) {
  int64_t n = 0;
  auto r = tx.consultarFila(s, args, [&](const bd::Fila& f) { n = f.entero(0); });
  if (!r) error = fallo(r.error());
  return n;
}

}  // namespace

Resultado<EntradaCuadre> leerEntradaCuadre(const nlohmann::json& args) {
  if (!args.is_array()) return fallo("argumentos inválidos para GuardarCuadreDetallado", TipoError::Validacion);
  static const nlohmann::json kNulo;
  // An argument past the end reads as null, so a short call is handled like one with explicit
  // nulls: allowed for the date, refused for the amounts and the list.
  const auto arg = [&](std::size_t i) -> const nlohmann::json& { return i < args.size() ? args[i] : kNulo; };
  EntradaCuadre e;
  if (const auto& f = arg(0); f.is_string())
    e.fecha = f.get<std::string>();
  else if (!f.is_null())
    return fallo("cuadre inválido: la fecha debe ser un texto AAAA-MM-DD", TipoError::Validacion);
  // Blank is the operative date; anything else must be a calendar date (a
  // long text is not echoed back).
  if (const auto f = recortarEspacios(e.fecha); !f.empty()) {
    if (f.size() != 10) return fallo("cuadre inválido: la fecha debe ser un texto AAAA-MM-DD", TipoError::Validacion);
    if (auto d = leerFechaOperativa(f); !d) return fallo(d.error().envolver("cuadre inválido"));
  }
  if (!arg(2).is_array()) return fallo("cuadre inválido: las transacciones deben ser una lista", TipoError::Validacion);
  e.transacciones = arg(2);
  // Ties each position to its field and to the name used in the error. Positions 0 and 2, the date
  // and the transactions, are handled above.
  const struct {
    std::size_t pos;
    const char* nombre;
    double EntradaCuadre::*campo;
  } montos[] = {{1, "tasa", &EntradaCuadre::tasa},
                {3, "totalFisico", &EntradaCuadre::totalFisico},
                {4, "ventasBrutas", &EntradaCuadre::ventasBrutas},
                {5, "totalEsperado", &EntradaCuadre::totalEsperado},
                {6, "realEfectivoBs", &EntradaCuadre::realEfectivoBs},
                {7, "realEfectivoUsd", &EntradaCuadre::realEfectivoUsd},
                {8, "realBancosBs", &EntradaCuadre::realBancosBs},
                {9, "realBancosUsd", &EntradaCuadre::realBancosUsd},
                {10, "diferencia", &EntradaCuadre::diferencia}};
  for (const auto& m : montos) {
    const auto& v = arg(m.pos);
    if (v.is_null()) return fallo(fmt::format("cuadre inválido: falta {}", m.nombre), TipoError::Validacion);
    // The type is tested first because get<double> throws on a non-number, and isfinite is needed
    // because NaN would pass the comparison. The limit applies to the magnitude, so a negative
    // difference is accepted, and so is exactly 1e12.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > kMontoMaximoCuadre)
      return fallo(fmt::format("cuadre inválido: {} no es un monto válido", m.nombre), TipoError::Validacion);
    e.*m.campo = v.get<double>();
  }
  return e;
}

// Takes the time as a parameter, so date, fallback window and id all derive from the same instant.
// In the payload, operating expenses are gross sales less the expected total, never below zero:
// 500 and 480.5 give 19.5, 480 and 500 give 0.
Resultado<void> guardarCuadreDetallado(App& app, const EntradaCuadre& e, std::chrono::system_clock::time_point ahora) {
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  auto& candado = app.estado<CandadoCuadre>();
  // Held until the function returns, so a second save counts closings only after this one has
  // committed or failed.
  std::lock_guard guarda(candado.m);

  // Everything read through the pool comes before BEGIN.
  std::string fecha = recortar(e.fecha);
  if (fecha.empty())
    fecha = fechaOperativaDe(InstanteEmpresa{date::floor<std::chrono::seconds>(ahora), {}, resolverUbicacionHoraria(app)});
  const std::string empresa = empresaCuadre(app, *cfg);
  const std::string usuario = resolverUsuarioCierre(app);
  // Trimmed and upper-cased before comparing, so " general " matches; any other value means
  // closing by shifts. The cast is needed because toupper is undefined for a negative char.
  const bool general = [&] {
    std::string m = recortar(cfg->modo_cierre);
    for (char& ch : m) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return m == "GENERAL";
  }();
  const RangoTurno ventana = ventanaCuadre(app, fecha, ahora);
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(ahora.time_since_epoch()).count();
  // Keeps ids growing even if the clock repeats or steps back: after 500, a reading of 500 gives
  // 501, and one of 900 gives 900.
  candado.ultimoId = std::max(ns, candado.ultimoId + 1);
  const std::string id = fmt::format("cierre-{}", candado.ultimoId);

  auto tx = (*db)->transaccion();
  if (!tx) return fallo(tx.error().envolver(kContextoCuadre));
  const ClausulaSede clCierres = clausulaSede(cfg->sede_id, "c");
  // GENERAL refuses on any closing of the date, imported ones included;
  // the shift number leaves out the cloud's copies of this till's own.
  Resultado<void> leido;
  const int64_t previos =
      contarEnCuadre(*tx, sentenciaCuadre(sql::kContarCierresFecha, clCierres, general ? "" : sql::kSinCopiasImportadas),
             argumentosCuadre({fecha}, clCierres), leido);
  if (!leido) return fallo(leido.error().envolver(kContextoCuadre));
  if (general && previos > 0)
    return fallo(
        fmt::format("esta sede opera con Cierre General Diario y ya tiene un cierre registrado para el {}", fecha),
        TipoError::Validacion);
  // Two earlier closings make this one "Turno 3". The count stays valid up to the insert because
  // the lock keeps other saves out.
  const std::string turno = general ? std::string("Cierre General") : fmt::format("Turno {}", previos + 1);

  // nlohmann::json keeps its keys in alphabetical order.
  const nlohmann::json doc = {{"id", id},
                              {"empresa_id", empresa},
                              {"sede_id", cfg->sede_id},
                              {"usuario_id", usuario},
                              {"fecha_cierre", fecha},
                              {"turno", turno},
                              {"tasa_cambio", e.tasa},
                              {"sistema_ventas_brutas", e.ventasBrutas},
                              {"sistema_gastos_operativos", round2(std::max(0.0, e.ventasBrutas - e.totalEsperado))},
                              {"sistema_total_esperado", e.totalEsperado},
                              {"real_efectivo_bs", e.realEfectivoBs},
                              {"real_efectivo_usd", e.realEfectivoUsd},
                              {"real_bancos_bs", e.realBancosBs},
                              {"real_bancos_usd", e.realBancosUsd},
                              {"diferencia_total", e.diferencia},
                              {"transacciones", e.transacciones}};
  // Serialized once, so the outbox row and the local closing hold the same text.
  const std::string payload = puente::escribirJson(doc);

  if (auto r = pos::encolarConId(*tx, id, "cuadre_detallado", "INSERT", payload); !r)
    return fallo(r.error().envolver(kContextoCuadre));
  if (auto r = tx->ejecutar(sql::kInsertarCierreTurno, {id, cfg->sede_id, usuario, fecha, e.totalEsperado,
                                                        e.totalFisico, e.diferencia, payload});
      !r)
    return fallo(r.error().envolver(kContextoCuadre));

  // The stamps start from the date's previous closing, or from the window's start if there is
  // none. This closing's row is already inserted and visible to the transaction, so its id is
  // bound along with the date.
  std::string desde;
  auto u = tx->consultarFila(sentenciaCuadre(sql::kUltimoCierreFecha, clCierres, sql::kSinCopiasImportadas),
                             argumentosCuadre({fecha, id}, clCierres), [&](const bd::Fila& f) { desde = f.texto(0); });
  if (!u) return fallo(u.error().envolver(kContextoCuadre));
  if (desde.empty()) desde = ventana.desde;

  // The branch condition is built without a table alias here, and with "p" for the statement on
  // later payments below.
  const ClausulaSede clPedidos = clausulaSede(cfg->sede_id, "");
  if (auto r = tx->ejecutar(sentenciaCuadre(sql::kSellarPedidos, clPedidos), argumentosCuadre({id}, clPedidos, {desde, ventana.hasta}));
      !r)
    return fallo(r.error().envolver(kContextoCuadre));
  // Bound to nothing but the id, so it must run after the sales have been stamped with it.
  if (auto r = tx->ejecutar(sql::kSellarPagosDePedidos, {id, id}); !r) return fallo(r.error().envolver(kContextoCuadre));
  const ClausulaSede clAbono = clausulaSede(cfg->sede_id, "p");
  if (auto r = tx->ejecutar(sentenciaCuadre(sql::kSellarAbonos, clAbono), argumentosCuadre({id}, clAbono, {desde, ventana.hasta})); !r)
    return fallo(r.error().envolver(kContextoCuadre));
  // Any failure before this point returns unconfirmed, so the outbox row, the closing and the
  // stamps are kept together or not at all.
  if (auto r = tx->confirmar(); !r) return fallo(r.error().envolver(kContextoCuadre));

  // Clearing earlier could lose the draft to a save that then failed. A failure here is only
  // logged: the closing is already stored, and reporting an error would invite a second save.
  if (auto r = LimpiarDraftCierreSQLite(app, cfg->sede_id); !r)
    logf("[Cierre] Cuadre {} guardado; no se pudo borrar el borrador: {}", id, r.error().mensaje);
  return {};
}

Resultado<void> GuardarCuadreDetallado(App& app, const EntradaCuadre& e) {
  return guardarCuadreDetallado(app, e, std::chrono::system_clock::now());
}

}  // namespace tarvo::closing
