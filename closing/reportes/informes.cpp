/*
 * Takes the X reading, performs the Z closing, and reads stored Zs back for the history and for
 * reprints. An X goes straight from the computed summary to the printer. A Z is computed, inserted
 * and noted for printing in one transaction, and printed only after the commit. The row keeps the
 * summary and the count as JSON beside plain columns, and the history and reprint paths decode
 * that JSON again. Approval comes first, then the App's CandadoCierreZ, then the pool reads, and
 * only then the transaction.
 */
#include "closing/reportes/informes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <mutex>

#include "closing/reportes/impresion_z.h"
#include "closing/reportes/imprimir_cierre.h"
#include "closing/reportes/sentencias_informes.h"
#include "closing/resumen/detalle_cierre_local.h"
#include "closing/resumen/tabla_cierres_caja.h"
#include "closing/turno/fecha_negocio.h"
#include "closing/usuarios/usuario_cierre.h"
#include "core/app/app.h"
#include "core/app/punto_caida.h"
#include "core/base_datos/pool.h"
#include "core/sesion/gerente.h"
#include "core/zona_horaria/reloj.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::closing {

namespace {

// One Z at a time per App: the summary, the cut and the insert are one step.
struct CandadoCierreZ {
  std::mutex m;
};

// The period after a Z starts strictly after its second, and sales stamp
// their second once they hold the write lock. So the Z takes the lock late
// in a second, cuts at that second, and commits only once it has passed:
// every sale it saw is stamped at or before the cut, every later one after.
constexpr auto kEntradaCierreZ = std::chrono::milliseconds(900);

// Waits until at least 900 ms into the current second. At .250 it sleeps 650 ms; at .950 it
// returns at once. Starting late keeps the later wait in dejarPasarSegundo, which runs with the
// transaction open, short.
void esperarFinDeSegundo(App& app) {
  const auto ahora = std::chrono::system_clock::now();
  const auto dentro = ahora - date::floor<std::chrono::seconds>(ahora);
  if (dentro < kEntradaCierreZ) app.sleepOrStop(kEntradaCierreZ - dentro);
}

// Returns once the clock reaches corte + 1 s. With a cut at 12:00:05 and the clock at
// 12:00:05.930, falta is 70 ms. The loop reads the clock again after each sleep, since a sleep can
// end before the wall clock gets there.
void dejarPasarSegundo(App& app, date::sys_seconds corte) {
  for (;;) {
    const auto falta = corte + std::chrono::seconds(1) - std::chrono::system_clock::now();
    if (falta <= std::chrono::system_clock::duration::zero()) return;
    if (app.sleepOrStop(falta)) return;
  }
}

}  // namespace

// Never throws on bad JSON: parsing with exceptions off yields a discarded value, which is not an
// object, so blank text, broken text and something like "[]" all give none. The catch covers an
// object whose members have the wrong type.
std::optional<DetalleCierre> leerDetalleGuardado(const std::string& texto) {
  if (recortarEspacios(texto).empty()) return std::nullopt;
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  try {
    return j.get<DetalleCierre>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// All or nothing: one bad member rejects the whole count, so a partial sum is never stored. An
// empty object is valid and means nobody counted. A discarded parse result is not an object
// either, so callers may pass the output of a non-throwing parse directly.
Resultado<ConteoFisico> leerConteoFisico(const nlohmann::json& j) {
  if (!j.is_object()) return fallo("conteo físico inválido: se esperaba un objeto", TipoError::Validacion);
  ConteoFisico c;
  for (const auto& [etiqueta, monto] : j.items()) {
    // is_number must be tested first, because get<double> throws on a string or null.
    if (!monto.is_number() || !std::isfinite(monto.get<double>()))
      return fallo("conteo físico inválido: \"" + etiqueta + "\" no es un monto", TipoError::Validacion);
    c[etiqueta] = monto.get<double>();
  }
  return c;
}

// The keys are what the page reads, so renaming one changes that contract. nlohmann finds this
// function by argument lookup, which is how ObtenerHistorialCierresZ converts a whole vector at
// once.
void to_json(nlohmann::json& j, const ResumenInformeZ& r) {
  j = nlohmann::json{{"id", r.id},
                     {"fecha_cierre", r.fecha_cierre},
                     {"numero_informe", r.numero_informe},
                     {"primer_documento", r.primer_documento},
                     {"ultimo_documento", r.ultimo_documento},
                     {"cantidad_ventas", r.cantidad_ventas},
                     {"cantidad_devoluciones", r.cantidad_devoluciones},
                     {"cantidad_descuentos", r.cantidad_descuentos},
                     {"cantidad_creditos", r.cantidad_creditos},
                     {"ventas_brutas", r.ventas_brutas},
                     {"total_descuentos", r.total_descuentos},
                     {"total_reembolsos", r.total_reembolsos},
                     {"total_credito", r.total_credito},
                     {"venta_neta", r.venta_neta},
                     {"total_sistema", r.total_sistema},
                     {"total_fisico", r.total_fisico},
                     {"tasa_bcv", r.tasa_bcv},
                     {"detalle_json", r.detalle_json},
                     {"por_metodo", r.por_metodo ? nlohmann::json(*r.por_metodo) : nlohmann::json(nullptr)},
                     {"usuario_id", r.usuario_id}};
}

Resultado<void> ImprimirReporteX(App& app, const ConteoFisico& conteo, const std::string& moneda) {
  auto d = ObtenerDetalleCierre(app);
  if (!d) return fallo(d.error());
  return imprimirCierreConConfigRecibo(app, conteo, "X", moneda, *d);
}

Resultado<void> ProcesarCierreZ(App& app, const ConteoFisico& conteo, const std::string& moneda,
                                const std::string& aprobacion) {
  constexpr std::string_view kContexto = "error registrando Cierre Z";
  const auto gerente = sesion::ValidarAprobacionGerente(app, aprobacion);
  if (!gerente.aprobado) return fallo(kZSinAprobacion, TipoError::Autorizacion);
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  // Held until the function returns, printing included, and imprimirZAnotada takes the ImpresorZ
  // mutex inside it. Code that needs both must lock in this order, or two threads can block each
  // other.
  std::lock_guard candado(app.estado<CandadoCierreZ>().m);

  // Everything read through the pool comes before BEGIN.
  asegurarTablaCierresCaja(app);
  const BaseResumen base = leerBaseResumen(app);
  const ZonaEmpresa zona = resolverUbicacionHoraria(app);
  const std::string usuario = resolverUsuarioCierre(app);

  esperarFinDeSegundo(app);
  auto tx = (*db)->transaccion();
  if (!tx) return fallo(tx.error().envolver(kContexto));
  // Read only after the transaction is open, because opening it may take time: a start at .950
  // that gets through at .100 of the next second must cut at that next second.
  const InstanteEmpresa corte{date::floor<std::chrono::seconds>(std::chrono::system_clock::now()), {}, zona};
  auto r = calcularDetalleCierre(*tx, base);
  if (r.error) return fallo(*r.error);
  const DetalleCierre& d = r.detalle;

  // Without a count the physical total is stored as the net sale, so no difference shows. With
  // {"Efectivo": 60, "Tarjeta": 45} it is 105, whatever the net sale is.
  double contado = d.venta_neta;
  if (!conteo.empty()) {
    contado = 0;
    for (const auto& [etiqueta, monto] : conteo) contado += monto;
  }
  const int64_t numero = d.numero_informe > 0 ? d.numero_informe : 1;
  // The cut's Unix second is the row's id, so ids grow with time and the history can sort by them.
  // Waiting out the second before the commit also keeps the next Z from landing on the same id.
  const int64_t id = corte.utc.time_since_epoch().count();
  // Values bind by position to kInsertarCierreZ. d.venta_neta appears twice on purpose, first as
  // total_sistema and later as venta_neta; the type 'Z' is a literal in the statement and takes no
  // value here.
  auto ins = tx->ejecutar(sql::kInsertarCierreZ,
                          {id, marcaRFC3339(corte), d.venta_neta, contado, numero, d.primer_documento,
                           d.ultimo_documento, d.cantidad_ventas, d.ventas_brutas, d.total_descuentos,
                           d.total_reembolsos, d.total_credito, d.venta_neta, base.tasa_bcv,
                           puente::escribirJson(aJsonOrdenado(d)), usuario, nlohmann::json(conteo).dump()});
  if (!ins) return fallo(ins.error().envolver(kContexto));
  // The ticket is promised with the cut: a stop before it prints leaves it
  // for the next start, never a Z that nothing says is unprinted.
  if (auto a = anotarImpresionZ(*tx, id, conteo, moneda); !a) return fallo(a.error().envolver(kContexto));
  dejarPasarSegundo(app, corte.utc);
  if (auto c = tx->confirmar(); !c) return fallo(c.error().envolver(kContexto));
  puntoDeCaida("cierre-z-confirmado");
  logf("[Cierre] Cierre Z #{} aprobado por {}", numero, gerente.nombre);

  if (auto p = imprimirZAnotada(app, id, conteo, moneda, d, aTm(corte.local())); !p)
    logf("[Cierre] Cierre Z #{} guardado; no se pudo imprimir: {}", numero, p.error().mensaje);
  return {};
}

// The indexes follow the column order of kHistorialZ. Most figures come from columns, but the
// refund, discount and credit counts and por_metodo exist only in the stored JSON.
Resultado<std::vector<ResumenInformeZ>> leerHistorialCierresZ(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  asegurarTablaCierresCaja(app);
  std::vector<ResumenInformeZ> lista;
  auto q = (*db)->consultar(sql::kHistorialZ, {}, [&](const bd::Fila& f) {
    ResumenInformeZ z{.id = f.entero(0),
                      .fecha_cierre = f.texto(1),
                      .numero_informe = f.entero(2),
                      .primer_documento = f.texto(3),
                      .ultimo_documento = f.texto(4),
                      .cantidad_ventas = f.entero(5),
                      .ventas_brutas = f.real(6),
                      .total_descuentos = f.real(7),
                      .total_reembolsos = f.real(8),
                      .total_credito = f.real(9),
                      .venta_neta = f.real(10),
                      .total_sistema = f.real(11),
                      .total_fisico = f.real(12),
                      .tasa_bcv = f.real(13),
                      .detalle_json = f.texto(14),
                      .usuario_id = f.texto(15)};
    // A row whose summary cannot be read stays in the list, with those three counts at 0 and
    // por_metodo null.
    if (auto d = leerDetalleGuardado(z.detalle_json)) {
      z.por_metodo = std::move(d->por_metodo);
      z.cantidad_devoluciones = d->cantidad_devoluciones;
      z.cantidad_descuentos = d->cantidad_descuentos;
      z.cantidad_creditos = d->cantidad_creditos;
    }
    lista.push_back(std::move(z));
  });
  if (!q) return fallo(q.error().envolver("error leyendo el historial de cierres Z"));
  return lista;
}

Resultado<nlohmann::json> ObtenerHistorialCierresZ(App& app) {
  auto lista = leerHistorialCierresZ(app);
  if (!lista) return fallo(lista.error());
  if (lista->empty()) return nlohmann::json(nullptr);
  return nlohmann::json(*lista);
}

Resultado<void> ReimprimirReporteZ(App& app, int64_t id, const std::string& moneda) {
  constexpr std::string_view kNoEncontrado = "informe no encontrado o sin datos detallados para reimprimir";
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  asegurarTablaCierresCaja(app);
  std::string texto, fecha, conteoGuardado;
  double contado = 0, neta = 0;
  auto q = (*db)->consultarFila(sql::kInformeParaReimprimir, {id}, [&](const bd::Fila& f) {
    texto = f.texto(0);
    contado = f.real(1);
    fecha = f.texto(2);
    conteoGuardado = f.texto(3);
    neta = f.real(4);
  });
  // A failed query, an unknown id and a row without a summary all give the same not-found error.
  if (!q || !*q || recortarEspacios(texto).empty()) return fallo(std::string(kNoEncontrado), TipoError::NoEncontrado);
  DetalleCierre d;
  try {
    d = nlohmann::json::parse(texto).get<DetalleCierre>();
  } catch (const nlohmann::json::exception& e) {
    return fallo(std::string("error decodificando informe: ") + e.what(), TipoError::Validacion);
  }
  // A reprint is its original: the count it printed (none when nobody
  // counted, which an older row tells by a physical total equal to the net
  // sale) and the time of the cut.
  ConteoFisico conteo;
  // A stored "{}" parses to an empty count, so the reprint has no count section. Blank text goes
  // to the next branch: a physical total of 120 against a net sale of 100 becomes {"Total": 120},
  // while 100 against 100 stays empty.
  if (auto c = leerConteoFisico(nlohmann::json::parse(conteoGuardado, nullptr, false)))
    conteo = std::move(*c);
  else if (recortarEspacios(conteoGuardado).empty() && std::fabs(contado - neta) > 0.004)
    conteo = {{"Total", contado}};
  // If the stored date cannot be parsed, hora stays empty and the reprint shows the current time.
  std::optional<std::tm> hora;
  if (auto t = parseTimestampUTCOrEmpresa(fecha, resolverUbicacionHoraria(app))) hora = aTm(t->local());
  return imprimirCierreConConfigRecibo(app, conteo, "Z", moneda, d, hora);
}

}  // namespace tarvo::closing
