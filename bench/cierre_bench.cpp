// The closing on a till that has worked for months: 100,000 finished orders
// over 60 days, three payments each, 3,000 receivables, and a Z report before
// the last 2,000 sales. The summary since that Z beside the same figures read
// by the aggregate queries a careful engineer would write against the same
// schema and its indexes, stepped through the bare C API; the Z closing
// beside those reads and the one insert in one bare transaction; the
// ticket's own build.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/base_cuentas.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "closing/reportes/informes.h"
#include "closing/reportes/ticket_cierre.h"
#include "closing/resumen/detalle_cierre_local.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/impresion/cola_captura.h"
#include "printing/cola_app.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using namespace tarvo::bench::cuentas;
using tarvo::bench::columna;
constexpr int kCuentasCobrar = 3'000;
constexpr int kPagosPorVenta = 3;
constexpr int kDesdeZ = 2'000;

struct BaseCierre {
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta;
  std::string error;

  BaseCierre() : ruta(dir / "cierre.db") {
    Crudo k;
    error = copiarBase(ruta, k);
    if (!error.empty()) return;
    // The sales in id order, one every 52 seconds over 60 days.
    sqlite3_exec(k.c, "BEGIN; UPDATE Configuracion_Local SET sede_id = 'S1', tasa_bcv_nube = 40 WHERE id = 1;"
                      "UPDATE Pedidos SET fecha_creacion = strftime('%Y-%m-%dT%H:%M:%S-04:00', '2026-10-15 08:00:00', "
                      "'+' || ((rowid - 1) * 5184 / 100) || ' seconds') WHERE estado = 'cobrado';"
                      "UPDATE Pedidos SET fecha_cierre = fecha_creacion WHERE estado = 'cobrado';",
                 nullptr, nullptr, nullptr);
    auto* pago = k.preparar(
        "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) "
        "SELECT ?, id, ?, ?, fecha_cierre FROM Pedidos WHERE id = ?");
    auto* cxc = k.preparar(
        "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, 10, 'pendiente')");
    const char* metodos[] = {"Efectivo", "Pago Movil", "Zelle", "Punto de Venta Bs", "Crédito"};
    for (int i = 0; i < kPedidos; ++i) {
      const std::string id = idPedido(i);
      for (int j = 0; j < kPagosPorVenta; ++j) {
        texto(pago, 1, fmt::format("{}-p{}", id, j));
        texto(pago, 2, metodos[(i + j) % 5]);
        sqlite3_bind_double(pago, 3, 30.0 / kPagosPorVenta);
        texto(pago, 4, id);
        if (!paso(pago)) {
          error = sqlite3_errmsg(k.c);
          return;
        }
      }
      if (i % (kPedidos / kCuentasCobrar) == 0) {
        texto(cxc, 1, "cxc-" + id);
        texto(cxc, 2, id);
        paso(cxc);
      }
    }
    auto* z = k.preparar(
        "INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte, detalle_json) SELECT 1, fecha_cierre, 'Z', '{}' "
        "FROM Pedidos WHERE estado = 'cobrado' ORDER BY rowid LIMIT 1 OFFSET ?");
    sqlite3_bind_int(z, 1, kPedidos - kDesdeZ - 1);
    if (!paso(z) || sqlite3_exec(k.c, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(k.c);
  }
};

BaseCierre& baseCierre() {
  static BaseCierre b;
  return b;
}

std::unique_ptr<tarvo::App> appCierre(benchmark::State& state) {
  return abrirAppEn(state, baseCierre().ruta, baseCierre().error);
}

void BM_ObtenerDetalleCierre(benchmark::State& state) {
  auto app = appCierre(state);
  if (!app) return;
  for (auto _ : state) {
    auto d = tarvo::closing::ObtenerDetalleCierre(*app);
    if (!d) return state.SkipWithError(d.error().mensaje.c_str());
    benchmark::DoNotOptimize(d->ventas_brutas);
  }
}
BENCHMARK(BM_ObtenerDetalleCierre)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The summary's figures as aggregates: the orders since the Z by their
// instant's index, each with its pending receivable and its credit lines;
// the payments since the Z by method, by their own instant's index (or, for
// those without, their sale's).
constexpr const char* kRefPedidos =
    "SELECT p.id, p.total, IFNULL(p.descuento, 0), "
    "(SELECT IFNULL(SUM(c.monto_adeudado), 0) FROM Cuentas_Por_Cobrar c WHERE c.pedido_id = p.id "
    "AND c.estado = 'pendiente' AND c.monto_adeudado > 0.004), "
    "(SELECT IFNULL(SUM(x.monto), 0) FROM Pagos_Pedido x WHERE x.pedido_id = p.id AND x.monto > 0 "
    "AND lower(trim(x.tipo_pago)) IN ('crédito', 'credito', 'cuenta por cobrar')) "
    "FROM Pedidos p WHERE datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) > datetime(?1) "
    "AND (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(p.sede_id, '') IN ('', ?2) "
    "ORDER BY datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)), p.id";
#define REF_FILTROS_PAGO                                                                                     \
  " AND (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(p.sede_id, '') IN ('', ?2) "    \
  "AND IFNULL(pg.origen, 'venta_local') <> 'sync_nube' "                                                      \
  "AND (IFNULL(p.usuario_id, '') <> 'sistema' OR pg.origen = 'abono_local') AND pg.monto <> 0"
constexpr const char* kRefPagos =
    "SELECT tipo_pago, SUM(monto), COUNT(*) FROM ("
    "SELECT pg.tipo_pago, pg.monto FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id "
    "WHERE datetime(NULLIF(pg.fecha_pago, '')) > datetime(?1)" REF_FILTROS_PAGO
    " UNION ALL SELECT pg.tipo_pago, pg.monto FROM Pedidos p JOIN Pagos_Pedido pg ON pg.pedido_id = p.id "
    "WHERE datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) > datetime(?1) "
    "AND p.fecha_cierre IS NOT '' AND NULLIF(pg.fecha_pago, '') IS NULL" REF_FILTROS_PAGO
    ") GROUP BY tipo_pago";
#undef REF_FILTROS_PAGO

struct LecturaCruda {
  sqlite3_stmt* z = nullptr;
  sqlite3_stmt* pedidos = nullptr;
  sqlite3_stmt* pagos = nullptr;

  explicit LecturaCruda(Crudo& k)
      : z(k.preparar("SELECT MAX(datetime(fecha_cierre)) FROM Cierres_Caja WHERE tipo_reporte = 'Z'")),
        pedidos(k.preparar(kRefPedidos)),
        pagos(k.preparar(kRefPagos)) {}

  // The last Z, then since it: sales, discounts, credit, first and last
  // document, totals by method.
  double leer() {
    double brutas = 0, descuentos = 0, credito = 0;
    int ventas = 0;
    std::string desde, primero, ultimo;
    std::map<std::string, double> porMetodo;
    if (sqlite3_step(z) == SQLITE_ROW) desde = columna(z, 0);
    sqlite3_reset(z);
    texto(pedidos, 1, desde);
    texto(pedidos, 2, "S1");
    while (sqlite3_step(pedidos) == SQLITE_ROW) {
      ultimo.assign(reinterpret_cast<const char*>(sqlite3_column_text(pedidos, 0)), 12);
      if (primero.empty()) primero = ultimo;
      ++ventas;
      descuentos += sqlite3_column_double(pedidos, 2);
      credito += std::max(sqlite3_column_double(pedidos, 3), sqlite3_column_double(pedidos, 4));
    }
    sqlite3_reset(pedidos);
    texto(pagos, 1, desde);
    texto(pagos, 2, "S1");
    while (sqlite3_step(pagos) == SQLITE_ROW) {
      const double monto = sqlite3_column_double(pagos, 1);
      porMetodo[reinterpret_cast<const char*>(sqlite3_column_text(pagos, 0))] += monto;
      brutas += monto;
    }
    sqlite3_reset(pagos);
    return brutas + descuentos + credito + ventas + static_cast<double>(porMetodo.size() + primero.size() + ultimo.size());
  }
};

void BM_DetalleCierreCApi(benchmark::State& state) {
  if (!baseCierre().error.empty()) return tarvo::bench::saltar(state, baseCierre().error.c_str());
  Crudo k;
  if (!k.abrir(baseCierre().ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  LecturaCruda l(k);
  if (!l.z || !l.pedidos || !l.pagos) return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  for (auto _ : state) benchmark::DoNotOptimize(l.leer());
}
BENCHMARK(BM_DetalleCierreCApi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The Z on the capture printer; the stored row is removed outside the timing
// so that every round reads the same 2,000 sales since the first Z again.
void BM_ProcesarCierreZ(benchmark::State& state) {
  auto app = appCierre(state);
  if (!app) return;
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::impresion::ColaCaptura cola({dir.ruta(), {"caja"}, {}, 0, 0});
  app->estado<tarvo::ColaDeApp>().cola = &cola;
  (void)app->db()->ejecutar(
      "UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos' WHERE id = 1");
  for (auto _ : state) {
    auto r = tarvo::closing::ProcesarCierreZ(*app, {}, "ambos");
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    state.PauseTiming();
    (void)app->db()->ejecutar("DELETE FROM Cierres_Caja WHERE id <> 1");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProcesarCierreZ)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CierreZCApi(benchmark::State& state) {
  if (!baseCierre().error.empty()) return tarvo::bench::saltar(state, baseCierre().error.c_str());
  Crudo k;
  if (!k.abrir(baseCierre().ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  LecturaCruda l(k);
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* cuantos = k.preparar("SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'Z'");
  auto* insertar = k.preparar(
      "INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema, total_fisico, tipo_reporte, numero_informe, "
      "primer_documento, ultimo_documento, cantidad_ventas, ventas_brutas, total_descuentos, total_reembolsos, "
      "total_credito, venta_neta, tasa_bcv, detalle_json, usuario_id) VALUES (2, '2026-12-16T00:00:00-04:00', 1, 1, "
      "'Z', 1, 'a', 'b', 1, 1, 0, 0, 0, 1, 40, ?, 'u1')");
  auto* confirmar = k.preparar("COMMIT");
  auto* borrar = k.preparar("DELETE FROM Cierres_Caja WHERE id <> 1");
  const std::string detalle(2000, 'x');
  for (auto _ : state) {
    paso(empezar);
    paso(cuantos);
    benchmark::DoNotOptimize(l.leer());
    texto(insertar, 1, detalle);
    paso(insertar);
    paso(confirmar);
    state.PauseTiming();
    paso(borrar);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CierreZCApi)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ConstruirTicketCierre(benchmark::State& state) {
  tarvo::ConfigLocal cfg;
  cfg.nombre_empresa = "Café Tarvo";
  tarvo::PrinterConfig pc;
  pc.recibo_nombre = true;
  tarvo::DetalleCierre d;
  d.tasa_bcv = 40;
  for (const char* m : {"Efectivo USD", "Efectivo Bs", "Pago Móvil", "Punto de Venta", "Zelle", "Cashea", "Crédito"}) {
    d.metodos_ordenados.push_back(m);
    d.ventas_por_metodo[m] = 1234.5;
  }
  const tarvo::ConteoFisico conteo;
  std::tm ahora{};
  for (auto _ : state) {
    auto t = tarvo::closing::construirTicketCierre({cfg, pc, d, conteo, "Z", "ambos", ahora});
    benchmark::DoNotOptimize(t.data());
  }
}
BENCHMARK(BM_ConstruirTicketCierre)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
