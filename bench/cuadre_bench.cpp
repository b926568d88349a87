// The shift cash count on a till that has worked for months: 100,000 older
// finished orders with one payment each, and one business day of 2,000
// sales with their payments (every 20th on credit). The shift's figures,
// which the count screen asks for every 8 seconds through the bridge,
// beside the same figures read by independent indexed queries through the
// bare C API and written as JSON text behind a bare server; the save of
// that day (2,000 orders and their payments stamped) beside the same inserts
// and updates in one bare transaction.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/base_cuentas.h"
#include "bench/json_crudo.h"
#include "bench/llamada_pagina.h"
#include "bench/metodos_tienda.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "closing/operaciones.h"
#include "closing/cuadre/datos_turno.h"
#include "closing/cuadre/guardar_cuadre.h"
#include "closing/cuadre/sentencias_cuadre.h"
#include "closing/cuadre/sentencias_turno.h"
#include "closing/turno/clausula_sede.h"

namespace {

using namespace tarvo::bench::cuentas;
using tarvo::bench::columna;
// One shared base, made on first use, holds the older orders and the day's sales, and all four
// benchmarks open that same file. They come in pairs: the shift's figures through the bridge and
// through a bare server, then the day's save through the program and through hand-stepped
// statements. The figures leave out stamped sales, so both saves undo their stamps after each
// round, while the clock is paused; a save without its undo would leave the reads an emptier day.
constexpr int kVentasDia = 2'000;
constexpr const char* kFecha = "2026-12-14";
// The window of kFecha in the company zone (UTC−4).
constexpr const char* kDesde = "2026-12-14T04:00:00";
// 10:00 UTC is 06:00 local on the next day, so the window runs 30 hours from local midnight. The
// latest sale, 21:59 local or 01:59 UTC on the 15th, falls inside it.
constexpr const char* kHasta = "2026-12-15T10:00:00";

// A failure during construction is kept as text in error, and an empty error means the base can be
// used; the benchmarks check it before they read. dir is declared before ruta because members are
// initialised in that order and ruta is built from it.
struct BaseTurno {
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta;
  std::string error;

  BaseTurno() : ruta(dir / "turno.db") {
    Crudo k;
    error = copiarBase(ruta, k);
    if (!error.empty()) return;
    // The transaction opened here is committed after the last sale, so the thousands of inserts
    // don't each pay for a commit. The older orders get their payments now, before the day's sales
    // exist; run later, this SELECT would match those sales too.
    sqlite3_exec(k.c,
                 "BEGIN; UPDATE Configuracion_Local SET sede_id = 'S1', tasa_bcv_nube = 40 WHERE id = 1;"
                 "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) "
                 "SELECT id || '-p', id, 'Efectivo USD', 30, fecha_cierre FROM Pedidos WHERE estado = 'cobrado';",
                 nullptr, nullptr, nullptr);
    auto* ped = k.preparar(
        "INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tipo, estado, fecha_creacion, "
        "fecha_cierre) VALUES (?, 'S1', 'u1', 'Cliente', 12, 'venta_rapida', 'cobrado', ?, ?)");
    auto* pago = k.preparar(
        "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia) VALUES (?, ?, ?, 12, ?, ?)");
    auto* cxc = k.preparar(
        "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, 12, 'pendiente')");
    const char* metodos[] = {"Efectivo USD", "Pago Movil", "Zelle", "Punto de Venta Bs"};
    for (int i = 0; i < kVentasDia; ++i) {
      const std::string id = fmt::format("dia-{:05}", i);
      // 150 sales to the hour: sale 0 is at 08:00 and sale 1999 at 21:19 (8 + 13 hours, 1999 % 60
      // minutes). Minutes wrap within the hour, so index order is not time order.
      const std::string fecha = fmt::format("2026-12-14T{:02}:{:02}:00-04:00", 8 + i / 150, i % 60);
      texto(ped, 1, id);
      texto(ped, 2, fecha);
      texto(ped, 3, fecha);
      bool ok = paso(ped);
      texto(pago, 1, id + "-p");
      texto(pago, 2, id);
      // Every multiple of 20 is also a multiple of 4, so the 100 credit sales all come out of the
      // cash slot: 400 payments in cash remain, and 500 for each of the other three methods.
      texto(pago, 3, i % 20 == 0 ? "Crédito" : metodos[i % 4]);
      texto(pago, 4, fecha);
      texto(pago, 5, fmt::format("ref-{}", i));
      ok &= paso(pago);
      // A credit sale also gets a pending receivable for its full total of 12, which is where the
      // figures take its amount from.
      if (i % 20 == 0) {
        texto(cxc, 1, "cxc-" + id);
        texto(cxc, 2, id);
        ok &= paso(cxc);
      }
      if (!ok) {
        error = sqlite3_errmsg(k.c);
        return;
      }
    }
    if (sqlite3_exec(k.c, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(k.c);
  }
};

// A function-local static is built on the first call only, so the cost of filling the base is paid
// once and outside the timed loops.
BaseTurno& baseTurno() {
  static BaseTurno b;
  return b;
}

// Returns null when the app could not be opened, and callers then leave at once. The current user
// is u1, the one who made the day's sales.
std::unique_ptr<tarvo::App> appTurno(benchmark::State& state) {
  auto app = abrirAppEn(state, baseTurno().ruta, baseTurno().error);
  if (app) app->fijarCurrentUserID("u1");
  return app;
}

// The count screen's call for the day, through the bridge.
void BM_ObtenerClientesTurnoPorFecha(benchmark::State& state) {
  auto app = appTurno(state);
  if (!app) return;
  tarvo::bench::PuentePrograma puente(
      [&](tarvo::puente::RegistroOperaciones& ops) { tarvo::registrarOperacionesClosing(ops, *app); });
  if (!puente.cliente()) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  const std::string args = fmt::format(R"(["{}"])", kFecha);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& r = puente.cliente()->llamar("ObtenerClientesTurnoPorFecha", args);
    if (r.empty()) return state.SkipWithError("la llamada falló");
    bytes = r.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
// CPU time is measured for the whole process, so work done on threads other than the benchmark's
// own is counted too.
BENCHMARK(BM_ObtenerClientesTurnoPorFecha)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same figures as a careful engineer would read them against the same
// schema and its indexes: the day's payments by their own instant, or their
// sale's when they have none, every column the figures show; each of the
// day's orders by its instant's index with its receivables counted and
// summed. The answer is written as JSON text: per method its records.
#define REF_COLUMNAS_PAGO                                                                                      \
  "SELECT pg.id, p.id, p.nombre_eventual, pg.tipo_pago, pg.monto, p.total, IFNULL(pg.referencia, ''), "          \
  "IFNULL(pg.cuenta_receptora_alias, ''), IFNULL(pg.comprobante_url, ''), IFNULL(pg.verificado, 0), "            \
  "IFNULL(pg.origen, 'venta_local'), "
// ?3 is the branch, and orders without one are accepted as well. A payment that already carries a
// closing is left out. An order's own closing, or the user sistema, also rules its payments out,
// except for an abono_local, which counts whatever the state of its order's closing.
#define REF_FILTROS_PAGO                                                                                       \
  " AND (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(p.sede_id, '') IN ('', ?3) "      \
  "AND IFNULL(pg.origen, 'venta_local') <> 'sync_nube' AND IFNULL(pg.cierre_turno_id, '') = '' "                \
  "AND (pg.origen = 'abono_local' OR (IFNULL(p.cierre_turno_id, '') = '' AND IFNULL(p.usuario_id, '') <> 'sistema'))"
// NULLIF turns an empty closing date into NULL so that COALESCE can fall back to the creation
// date. datetime() brings offsets to UTC: 2026-12-14T08:00:00-04:00 becomes 2026-12-14 12:00:00,
// which compares correctly with the window's bounds.
#define REF_MOMENTO_VENTA "datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion))"
// The halves can't return the same payment twice, so UNION ALL is enough: the first needs a
// payment date, since a NULL never satisfies BETWEEN, and the second takes only payments without
// one and uses the sale's instant.
constexpr const char* kRefPagosTurno =
    REF_COLUMNAS_PAGO "datetime(pg.fecha_pago) AS m FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id "
    "WHERE datetime(NULLIF(pg.fecha_pago, '')) BETWEEN datetime(?1) AND datetime(?2)" REF_FILTROS_PAGO
    " UNION ALL "
    REF_COLUMNAS_PAGO REF_MOMENTO_VENTA " FROM Pedidos p JOIN Pagos_Pedido pg ON pg.pedido_id = p.id "
    "WHERE " REF_MOMENTO_VENTA " BETWEEN datetime(?1) AND datetime(?2) AND NULLIF(pg.fecha_pago, '') IS NULL"
    REF_FILTROS_PAGO " ORDER BY m, 1";
// The number of receivables is read apart from the pending sum, because a sum of 0 alone would not
// tell an order that has none from one whose receivables are no longer pending.
constexpr const char* kRefCreditoTurno =
    "SELECT p.id, p.nombre_eventual, (SELECT COUNT(*) FROM Cuentas_Por_Cobrar c WHERE c.pedido_id = p.id), "
    "(SELECT IFNULL(SUM(c.monto_adeudado), 0) FROM Cuentas_Por_Cobrar c WHERE c.pedido_id = p.id "
    "AND c.estado = 'pendiente') FROM Pedidos p "
    "WHERE datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) BETWEEN datetime(?1) AND datetime(?2) "
    "AND (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(p.sede_id, '') IN ('', ?3) "
    "AND IFNULL(p.usuario_id, '') <> 'sistema' AND IFNULL(p.cierre_turno_id, '') = '' "
    "ORDER BY datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)), p.id";
#undef REF_COLUMNAS_PAGO
#undef REF_FILTROS_PAGO
#undef REF_MOMENTO_VENTA

// Keeps one connection and its two prepared statements for all requests, so the statements are
// compiled once. abrir has to succeed before responder is called.
struct CuadreCrudo {
  Crudo k;
  sqlite3_stmt* pagos = nullptr;
  sqlite3_stmt* credito = nullptr;

  bool abrir() {
    if (!k.abrir(baseTurno().ruta)) return false;
    pagos = k.preparar(kRefPagosTurno);
    credito = k.preparar(kRefCreditoTurno);
    return pagos && credito;
  }

  // Trims blanks at both ends. For a name made only of blanks the first search gives npos and
  // everything is erased; the second then gives npos + 1, which is 0, a valid position in an empty
  // string, and the default name is returned.
  static std::string cliente(std::string nombre) {
    nombre.erase(0, nombre.find_first_not_of(" \t\r\n"));
    nombre.erase(nombre.find_last_not_of(" \t\r\n") + 1);
    return nombre.empty() ? "Cliente General" : nombre;
  }

  // Payments are read before credit, because the second pass needs the credit amounts gathered in
  // the first. Each method's records grow as their own JSON array text, and the map joins them at
  // the end in order of method name.
  std::string responder() {
    namespace j = tarvo::bench::json;
    std::map<std::string, std::string> listas;  // each method's records, written
    std::unordered_map<std::string, double> creditoPagado;
    for (auto* s : {pagos, credito}) {
      texto(s, 1, kDesde);
      texto(s, 2, kHasta);
      texto(s, 3, "S1");
    }
    while (sqlite3_step(pagos) == SQLITE_ROW) {
      const std::string pago = columna(pagos, 0), pedido = columna(pagos, 1);
      double monto = sqlite3_column_double(pagos, 4);
      const double total = sqlite3_column_double(pagos, 5);
      // A payment of zero is skipped unless its order's total is negative; in that case the
      // refund's amount is taken from the total below.
      if (std::abs(monto) < 0.001 && total >= 0) continue;
      const std::string metodo = tarvo::bench::nombreInforme(columna(pagos, 3));
      // Credit payments are not listed here: they are only added up per order, for orders that
      // turn out to have no receivable.
      if (metodo == "Crédito") {
        if (monto > 0.001) creditoPagado[pedido] += monto;
        continue;
      }
      // Refunds come out negative whatever sign was stored: with a total of -15, a payment of 15
      // gives -15, and so does a payment of 0.
      if (total < 0 || monto < 0) monto = -(std::abs(monto) < 0.001 ? std::abs(total) : std::abs(monto));
      std::string& s = listas[metodo];
      s += s.empty() ? "[{" : ",{";
      j::clave(s, "pagoId");
      j::texto(s, pago);
      j::clave(s, "cliente");
      j::texto(s, cliente(columna(pagos, 2)));
      j::clave(s, "ventaMonto");
      j::numero(s, monto);
      j::clave(s, "numeroDocumento");
      j::texto(s, pedido);
      j::clave(s, "referencia");
      j::texto(s, columna(pagos, 6));
      j::clave(s, "cuentaReceptoraAlias");
      j::texto(s, columna(pagos, 7));
      j::clave(s, "comprobanteUrl");
      j::texto(s, columna(pagos, 8));
      j::clave(s, "verificado");
      j::logico(s, sqlite3_column_int(pagos, 9) != 0);
      j::clave(s, "esMontoManual");
      j::logico(s, pago.starts_with("man_"));
      j::clave(s, "esAbono");
      j::logico(s, columna(pagos, 10) == "abono_local");
      j::clave(s, "esReembolso");
      j::logico(s, monto < 0);
      s += '}';
    }
    // A stepped statement must be reset before it can be bound again, and the next request binds
    // both.
    sqlite3_reset(pagos);
    while (sqlite3_step(credito) == SQLITE_ROW) {
      const std::string pedido = columna(credito, 0);
      double monto = sqlite3_column_double(credito, 3);
      // Without any receivable the order's own credit payments are the amount. With receivables of
      // which none is pending the sum stays 0 and the order is dropped just below.
      if (sqlite3_column_int(credito, 2) == 0) {
        const auto it = creditoPagado.find(pedido);
        monto = it == creditoPagado.end() ? 0 : it->second;
      }
      if (monto <= 0.004) continue;
      std::string& s = listas["Crédito"];
      s += s.empty() ? "[{" : ",{";
      j::clave(s, "cliente");
      j::texto(s, cliente(columna(credito, 1)));
      j::clave(s, "ventaMonto");
      j::numero(s, monto);
      j::clave(s, "numeroDocumento");
      j::texto(s, pedido);
      s += '}';
    }
    sqlite3_reset(credito);
    std::string r = "{";
    // A method enters the map only when a record is about to be written, so each list here already
    // has its opening bracket and at least one record; only the closing one is missing.
    for (auto& [metodo, registros] : listas) {
      j::clave(r, metodo);
      r += registros;
      r += ']';
    }
    r += '}';
    return r;
  }
};

void BM_ClientesTurnoCApi(benchmark::State& state) {
  if (!baseTurno().error.empty()) return tarvo::bench::saltar(state, baseTurno().error.c_str());
  CuadreCrudo c;
  if (!c.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  // The handler holds c by reference, so c is declared first and outlives the server. It ignores
  // the arguments and answers for the fixed day.
  tarvo::bench::ServidorCrudo servidor([&c](const std::string&) { return c.responder(); });
  if (!servidor.cliente()) return tarvo::bench::saltar(state, "no se pudo iniciar el servidor mínimo");
  const std::string args = fmt::format(R"(["{}"])", kFecha);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& r = servidor.cliente()->llamar("ObtenerClientesTurnoPorFecha", args);
    if (r.empty()) return state.SkipWithError("la llamada falló");
    bytes = r.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ClientesTurnoCApi)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Puts the day back as it was before a save. The orders' stamp returns to NULL and the payments'
// to an empty string, and the filters of the figures read both as not closed.
constexpr std::string_view kDeshacerPasos[] = {
    "DELETE FROM Cierres_Turno", "DELETE FROM Sync_Outbox",
    "UPDATE Pedidos SET cierre_turno_id = NULL WHERE cierre_turno_id IS NOT NULL",
    "UPDATE Pagos_Pedido SET cierre_turno_id = '' WHERE cierre_turno_id <> ''"};

tarvo::closing::EntradaCuadre entradaDia() {
  tarvo::closing::EntradaCuadre e;
  e.fecha = kFecha;
  e.tasa = 40;
  for (int i = 0; i < 8; ++i)
    e.transacciones.push_back({{"metodo", "Efectivo USD"}, {"banco", "N/A"}, {"referencia", "N/A"}, {"cliente", ""},
                               {"monto", 100 + i}, {"moneda", "USD"}});
  // 2,000 sales less the 100 on credit leave 1,900, and at 12 each that makes 22,800.
  e.totalFisico = e.ventasBrutas = e.totalEsperado = e.realEfectivoUsd = 22'800;
  return e;
}

// Every round closes the whole day: its stamps are undone outside the timing.
void BM_GuardarCuadreDetallado(benchmark::State& state) {
  auto app = appTurno(state);
  if (!app) return;
  const auto e = entradaDia();
  for (auto _ : state) {
    auto r = tarvo::closing::GuardarCuadreDetallado(*app, e);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    state.PauseTiming();
    for (std::string_view s : kDeshacerPasos) (void)app->db()->ejecutar(s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuardarCuadreDetallado)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// The save's count, inserts, bound and three stamps, as bare statements in one transaction.
void BM_GuardarCuadreCApi(benchmark::State& state) {
  if (!baseTurno().error.empty()) return tarvo::bench::saltar(state, baseTurno().error.c_str());
  namespace sql = tarvo::closing::sql;
  Crudo k;
  if (!k.abrir(baseTurno().ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  const auto cl = [](std::string_view alias) { return tarvo::closing::clausulaSede("S1", alias).condicion; };
  const auto con = [](std::string_view p, const std::string& sede, std::string_view copias = "") {
    // The pattern arrives as a parameter, so fmt can't check it at compile time and needs
    // runtime(). A pattern that doesn't use one of the named arguments simply ignores it.
    return fmt::format(fmt::runtime(p), fmt::arg("sede", sede), fmt::arg("copias", copias));
  };
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* contarCierres = k.preparar(con(sql::kContarCierresFecha, cl("c"), sql::kSinCopiasImportadas));
  auto* cola = k.preparar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, 'cuadre_detallado', 'INSERT', ?)");
  auto* cierre = k.preparar(sql::kInsertarCierreTurno);
  auto* ultimo = k.preparar(con(sql::kUltimoCierreFecha, cl("c"), sql::kSinCopiasImportadas));
  auto* pedidos = k.preparar(con(sql::kSellarPedidos, cl("")));
  auto* pagos = k.preparar(sql::kSellarPagosDePedidos);
  auto* abonos = k.preparar(con(sql::kSellarAbonos, cl("p")));
  auto* confirmar = k.preparar("COMMIT");
  // Every statement is checked before the loop, so bad SQL skips the benchmark instead of being
  // timed.
  if (!empezar || !contarCierres || !cola || !cierre || !ultimo || !pedidos || !pagos || !abonos || !confirmar)
    return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  const std::string doc(1'500, 'x');
  int n = 0;
  for (auto _ : state) {
    // Numbering starts at 1 again in each repetition; the ids can be used again because the undo
    // deletes the closings and queue rows of every round.
    const std::string id = fmt::format("cierre-{}", ++n);
    paso(empezar);
    texto(contarCierres, 1, kFecha);
    texto(contarCierres, 2, "S1");
    paso(contarCierres);
    texto(cola, 1, id);
    texto(cola, 2, doc);
    paso(cola);
    texto(cierre, 1, id);
    texto(cierre, 2, "S1");
    texto(cierre, 3, "u1");
    texto(cierre, 4, kFecha);
    for (int i = 5; i <= 7; ++i) sqlite3_bind_double(cierre, i, 22'800);
    texto(cierre, 8, doc);
    paso(cierre);
    texto(ultimo, 1, kFecha);
    texto(ultimo, 2, id);
    texto(ultimo, 3, "S1");
    paso(ultimo);
    // Orders and instalments take the same four parameters in the same order: the closing's id,
    // the branch and the window's two ends.
    for (auto* s : {pedidos, abonos}) {
      texto(s, 1, id);
      texto(s, 2, "S1");
      texto(s, 3, kDesde);
      texto(s, 4, kHasta);
      paso(s);
    }
    texto(pagos, 1, id);
    texto(pagos, 2, id);
    paso(pagos);
    paso(confirmar);
    state.PauseTiming();
    // sqlite3_exec needs a terminated string, which a string_view doesn't promise, hence the copy.
    // The undo runs after the COMMIT, outside the save's transaction.
    for (std::string_view s : kDeshacerPasos) sqlite3_exec(k.c, std::string(s).c_str(), nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuardarCuadreCApi)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
