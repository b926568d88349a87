// The closing on a till that has worked for months: 100,000 finished orders,
// each with one or two payments, and 3,000 receivables, no Z report yet, so
// the summary reads everything. The summary beside its two statements
// stepped through the bare C API; the Z closing beside the same reads and
// the one insert in one bare transaction; the ticket's own build.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/base_cuentas.h"
#include "bench/sqlite_crudo.h"
#include "closing/reportes/informes.h"
#include "closing/reportes/ticket_cierre.h"
#include "closing/resumen/detalle_cierre_local.h"
#include "closing/resumen/sentencias_resumen.h"
#include "closing/turno/clausula_sede.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/impresion/cola_captura.h"
#include "printing/cola_app.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using namespace tarvo::bench::cuentas;
constexpr int kCuentasCobrar = 3'000;
constexpr const char* kInicio = "2000-01-01 00:00:00";

struct BaseCierre {
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta;
  std::string error;

  BaseCierre() : ruta(dir / "cierre.db") {
    Crudo k;
    error = copiarBase(ruta, k);
    if (!error.empty()) return;
    sqlite3_exec(k.c, "BEGIN; UPDATE Configuracion_Local SET sede_id = 'S1', tasa_bcv_nube = 40 WHERE id = 1;",
                 nullptr, nullptr, nullptr);
    auto* pago = k.preparar(
        "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) "
        "SELECT ?, id, ?, ?, fecha_cierre FROM Pedidos WHERE id = ?");
    auto* cxc = k.preparar(
        "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, 10, 'pendiente')");
    const char* metodos[] = {"Efectivo", "Pago Movil", "Zelle", "Punto de Venta Bs", "Crédito"};
    for (int i = 0; i < kPedidos; ++i) {
      const std::string id = idPedido(i);
      const int n = 1 + i % 2;
      for (int j = 0; j < n; ++j) {
        texto(pago, 1, fmt::format("{}-p{}", id, j));
        texto(pago, 2, metodos[(i + j) % 5]);
        sqlite3_bind_double(pago, 3, 30.0 / n);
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
    if (sqlite3_exec(k.c, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(k.c);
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

// The summary's two statements, as the pool runs them, every column read.
struct LecturaCruda {
  sqlite3_stmt* pedidos = nullptr;
  sqlite3_stmt* pagos = nullptr;

  explicit LecturaCruda(Crudo& k) {
    const auto cl = tarvo::closing::clausulaSede("S1", "p");
    pedidos = k.preparar(fmt::format(fmt::runtime(tarvo::closing::sql::kPedidosResumen), fmt::arg("sede", cl.condicion)));
    pagos = k.preparar(fmt::format(fmt::runtime(tarvo::closing::sql::kPagosResumen), fmt::arg("sede", cl.condicion)));
  }
  double leer() {
    double suma = 0;
    for (auto* s : {pedidos, pagos}) {
      texto(s, 1, "S1");
      texto(s, 2, kInicio);
      while (sqlite3_step(s) == SQLITE_ROW) {
        const int n = sqlite3_column_count(s);
        for (int c = 0; c < n; ++c) {
          if (sqlite3_column_type(s, c) == SQLITE_TEXT)
            suma += sqlite3_column_bytes(s, c);
          else
            suma += sqlite3_column_double(s, c);
        }
      }
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
    return suma;
  }
};

void BM_DetalleCierreCApi(benchmark::State& state) {
  if (!baseCierre().error.empty()) return state.SkipWithError(baseCierre().error.c_str());
  Crudo k;
  if (!k.abrir(baseCierre().ruta)) return state.SkipWithError("no se pudo abrir la base");
  LecturaCruda l(k);
  if (!l.pedidos || !l.pagos) return state.SkipWithError(sqlite3_errmsg(k.c));
  for (auto _ : state) benchmark::DoNotOptimize(l.leer());
}
BENCHMARK(BM_DetalleCierreCApi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The Z on the capture printer; the stored row is removed outside the timing
// so that every round reads the 100,000 sales again.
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
    (void)app->db()->ejecutar("DELETE FROM Cierres_Caja");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProcesarCierreZ)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CierreZCApi(benchmark::State& state) {
  if (!baseCierre().error.empty()) return state.SkipWithError(baseCierre().error.c_str());
  Crudo k;
  if (!k.abrir(baseCierre().ruta)) return state.SkipWithError("no se pudo abrir la base");
  LecturaCruda l(k);
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* ultimo = k.preparar(tarvo::closing::sql::kUltimoZ);
  auto* cuantos = k.preparar(tarvo::closing::sql::kContarZ);
  auto* insertar = k.preparar(
      "INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema, total_fisico, tipo_reporte, numero_informe, "
      "primer_documento, ultimo_documento, cantidad_ventas, ventas_brutas, total_descuentos, total_reembolsos, "
      "total_credito, venta_neta, tasa_bcv, detalle_json, usuario_id) VALUES (1, '2026-12-16T00:00:00-04:00', 1, 1, "
      "'Z', 1, 'a', 'b', 1, 1, 0, 0, 0, 1, 40, ?, 'u1')");
  auto* confirmar = k.preparar("COMMIT");
  auto* borrar = k.preparar("DELETE FROM Cierres_Caja");
  const std::string detalle(2000, 'x');
  for (auto _ : state) {
    paso(empezar);
    paso(ultimo);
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
