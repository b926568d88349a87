// This till's history for one month over 100,000 stored sales (1,000 in
// that month, each with two payments): the list with its company-date
// filter and methods. Beside it, the same reads with the bare C API: the
// main query stepped once and the methods query once per sale.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <initializer_list>
#include <string>

#include "bench/saltar.h"
#include "bench/ventas_historial.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/memoria.h"
#include "pos/historial/historial.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

constexpr int kVentas = 100000;
constexpr int kPorMes = 1000;
constexpr const char* kDesde = "2026-03-01";
constexpr const char* kHasta = "2026-03-31";

// Sales spread evenly, 1,000 a month, the newest month March 2026.
std::string fechaVenta(int i) {
  const int mesesAtras = i / kPorMes;  // 0 = March 2026
  const int mes = 3 - mesesAtras;
  const int anio = 2026 + (mes <= 0 ? (mes / 12) - 1 : 0);
  const int mesReal = ((mes - 1) % 12 + 12) % 12 + 1;
  const int enMes = i % kPorMes;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00-04:00", anio, mesReal, 2 + enMes % 27, 8 + enMes % 12,
                     enMes % 60);
}

bool poblar(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  if (!tx->ejecutar("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')")) return false;
  for (int i = 0; i < kVentas; ++i)
    if (!tarvo::bench::guardarVentaConDosPagos(*tx, i, fechaVenta(i))) return false;
  return tx->confirmar().has_value();
}

// The history between two dates, which must list `ventas` sales.
void listarHistorial(benchmark::State& state, const char* desde, const char* hasta, std::size_t ventas) {
  tarvo::memoria::mapearBloquesGrandes();  // the till's heap, as its start-up leaves it
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!poblar(app, dir / "tarvo_pos.db")) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  // The rows are counted once: parsing them is not part of the call.
  auto primera = tarvo::pos::ObtenerHistorialVentas(app, desde, hasta);
  if (!primera || nlohmann::json::parse(primera->texto).size() != ventas)
    return tarvo::bench::saltar(state, "el historial no dio las ventas esperadas");
  for (auto _ : state) {
    auto r = tarvo::pos::ObtenerHistorialVentas(app, desde, hasta);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    benchmark::DoNotOptimize(r->texto.size());
  }
}

void BM_ObtenerHistorialVentasMes(benchmark::State& state) { listarHistorial(state, kDesde, kHasta, kPorMes); }
BENCHMARK(BM_ObtenerHistorialVentasMes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

constexpr const char* kPrincipalCApi =
    "SELECT p.id, COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion) AS fecha, IFNULL(p.nombre_eventual, ''), "
    "IFNULL(u.nombre, ''), p.total, IFNULL(p.tasa_bcv, 1.0) FROM Pedidos p LEFT JOIN Usuarios u ON u.id = "
    "p.usuario_id WHERE (p.estado != 'abierto' OR p.estado_mesa = 'PAGADA_EN_MESA') AND substr(COALESCE(NULLIF("
    "p.fecha_cierre, ''), p.fecha_creacion), 1, 10) BETWEEN date(?1, '-1 day') AND date(?2, '+1 day') ORDER BY fecha "
    "DESC LIMIT 1000";
constexpr const char* kMetodosCApi = "SELECT DISTINCT tipo_pago FROM Pagos_Pedido WHERE pedido_id = ?";

// The main query stepped once with `fechas` bound in order, and the methods
// query once per sale.
void historialCApi(benchmark::State& state, const char* principal, std::initializer_list<const char*> fechas) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblar(app, ruta)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  sqlite3* c = nullptr;
  sqlite3_stmt* s = nullptr;
  sqlite3_stmt* m = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(c, principal, -1, &s, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(c, kMetodosCApi, -1, &m, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  }
  for (auto _ : state) {
    int n = 0;
    for (const char* f : fechas) sqlite3_bind_text(s, ++n, f, -1, SQLITE_STATIC);
    std::size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int k = 0; k < 6; ++k) bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, k));
      sqlite3_bind_text(m, 1, reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(m) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(m, 0));
      sqlite3_reset(m);
    }
    sqlite3_reset(s);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(m);
  sqlite3_finalize(s);
  sqlite3_close(c);
}

void BM_HistorialMesCApi(benchmark::State& state) { historialCApi(state, kPrincipalCApi, {kDesde, kHasta}); }
BENCHMARK(BM_HistorialMesCApi)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One day of the same 100,000 sales, beside the same window read through
// the close-stamp index with the bare C API.
constexpr const char* kDia = "2026-03-14";
constexpr const char* kPrincipalDiaCApi =
    "SELECT p.id, COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion) AS fecha, IFNULL(p.nombre_eventual, ''), "
    "IFNULL(u.nombre, ''), p.total, IFNULL(p.tasa_bcv, 1.0) FROM Pedidos p LEFT JOIN Usuarios u ON u.id = "
    "p.usuario_id WHERE (p.estado != 'abierto' OR p.estado_mesa = 'PAGADA_EN_MESA') AND p.fecha_cierre >= "
    "date(?1, '-1 day') AND p.fecha_cierre < date(?1, '+2 day') ORDER BY fecha DESC LIMIT 1000";

// March's 14th holds the sales whose place in the month leaves 12 over 27.
void BM_ObtenerHistorialVentasDia(benchmark::State& state) {
  listarHistorial(state, kDia, kDia, (kPorMes - 12 + 26) / 27);
}
BENCHMARK(BM_ObtenerHistorialVentasDia)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_HistorialDiaCApi(benchmark::State& state) { historialCApi(state, kPrincipalDiaCApi, {kDia}); }
BENCHMARK(BM_HistorialDiaCApi)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
