// The live copy of open accounts against the stand-in on loopback. The
// mirror of a 200-line account with 10 payments runs beside its three reads
// stepped through the bare C API plus the same body posted with a bare
// libcurl handle; a non-forced reconciliation of 300 accounts the cloud
// already holds runs beside the same GET with a bare handle plus the local
// query through the C API. Each side opens one connection per call, as the
// mirror and the reconciliation do.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "bench/curl_crudo.h"
#include "bench/nube_entorno.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/tablas_mesero.h"
#include "waiter/cuentas_vivo/conciliacion.h"
#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/cuentas_vivo/fila_cuenta.h"
#include "waiter/cuentas_vivo/sentencias_vivo.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kCuenta = "bench-vivo-0000-0000-000000000001";

struct Entorno : tarvo::bench::EntornoNube {
  // The chain stops at the first failure, so the app's database is touched only once the base
  // environment is open.
  bool abrir() {
    // The accounts name cashier 'u1'.
    return EntornoNube::abrir() &&
           app.db()->ejecutar("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero')").has_value() &&
           app.db()
               ->ejecutar("UPDATE Configuracion_Local SET empresa_id = 'emp-1', tasa_bcv_nube = 36.5, "
                          "puntos_ajuste = 2 WHERE id = 1",
                          {})
               .has_value();
  }

  // Holds the message of the first insert that failed; later failures do not replace it.
  std::string error;

  // Writes one open account an hour old. The total is 5 per line, matching lines of quantity 1 at
  // price 5, so 200 lines give 1000. The id needs at least four characters, because its last four
  // become the table name. Payments are dated by minute from their index, which gives valid times
  // up to 60 payments.
  bool cuenta(const std::string& id, int lineas, int pagos) {
    auto& db = *app.db();
    auto anotar = [&](const auto& r) {
      if (!r && error.empty()) error = r.error().mensaje;
      return r.has_value();
    };
    bool ok = anotar(db.ejecutar("INSERT INTO Pedidos (id, sede_id, usuario_id, mesa_identificador, mesero_nombre, total, "
                          "tipo, estado, fecha_creacion) VALUES (?, 'S1', 'u1', ?, 'Luis', ?, 'mesa', 'abierto', "
                          "datetime('now', '-1 hours'))",
                          {id, id.substr(id.size() - 4), 5.0 * lineas}));
    // The &= does not short-circuit, so the remaining inserts still run after a failure and ok
    // stays false to the end.
    for (int i = 0; i < lineas; ++i)
      ok &= anotar(db.ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                        "precio_unitario, notas, impreso_cocina) VALUES (?, ?, ?, ?, 1, 5, 'sin cebolla', 1)",
                        {fmt::format("{}-l{:03}", id, i), id, fmt::format("p{}", i), fmt::format("Producto {}", i)}));
    for (int i = 0; i < pagos; ++i)
      ok &= anotar(db.ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, verificado) "
                        "VALUES (?, ?, 'Zelle', 1, ?, 'R', 1)",
                        {fmt::format("{}-p{}", id, i), id, fmt::format("2026-03-05T10:{:02}:00-04:00", i)}));
    return ok;
  }
};

void BM_EspejoCuenta200Lineas(benchmark::State& state) {
  Entorno e;
  if (!e.abrir()) return tarvo::bench::saltar(state, "no se pudo abrir la base o la nube");
  if (!e.cuenta(kCuenta, 200, 10)) return tarvo::bench::saltar(state, ("no se pudo sembrar la cuenta: " + e.error).c_str());
  for (auto _ : state) tarvo::waiter::sincronizarCuentaAbiertaEnVivo(e.app, kCuenta);
  // The same account is sent on every pass, so exactly one row must remain: none means nothing
  // arrived, and two would mean a repeat was added rather than merged.
  if (e.nube.filas("pos_cuentas_abiertas").size() != 1) state.SkipWithError("la fila no llegó");
}
BENCHMARK(BM_EspejoCuenta200Lineas)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EspejoCuenta200LineasCrudo(benchmark::State& state) {
  Entorno e;
  if (!e.abrir() || !e.cuenta(kCuenta, 200, 10)) return tarvo::bench::saltar(state, "no se pudo sembrar la cuenta");
  auto leida = tarvo::waiter::leerCuentaVivo(e.app, kCuenta);
  if (!leida) return tarvo::bench::saltar(state, "no se pudo leer la cuenta");
  // The body is built once, before the loop, so the timed part holds the three reads and the post
  // but no JSON building.
  const std::string cuerpo = tarvo::waiter::filaCuentaVivo(leida->cuenta).dump();
  // Declared after the environment, so it is destroyed first, while the database's folder still
  // exists.
  tarvo::bench::Crudo k;
  if (!k.abrir(e.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  sqlite3_stmt* lecturas[] = {k.preparar(tarvo::waiter::kLeerPedido), k.preparar(tarvo::waiter::kLeerLineas),
                              k.preparar(tarvo::waiter::kLeerPagos)};
  for (auto* s : lecturas)
    if (!s) return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  const std::string url = e.nube.url() + "/rest/v1/pos_cuentas_abiertas";
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (auto* s : lecturas) {
      // A statement can only be bound again after a reset, which is why each read ends with
      // sqlite3_reset before the next pass.
      tarvo::bench::texto(s, 1, kCuenta);
      while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
          // The text is asked for before its size, so that sqlite3_column_bytes measures the
          // converted text also for numeric columns.
          benchmark::DoNotOptimize(sqlite3_column_text(s, c));
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
        }
      sqlite3_reset(s);
    }
    std::string r;
    // A request that never arrived gives 0 and fails this check too. The loop may be left early
    // only because SkipWithError has been called.
    if (tarvo::bench::enviar("POST", url, e.nube.clave(), e.token, cuerpo, r) != 201)
      return state.SkipWithError("post rechazado");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_EspejoCuenta200LineasCrudo)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Seeds 300 accounts of two lines and no payments. The four-digit suffix, 0000 to 0299, keeps both
// the ids and the table names distinct.
bool sembrar300(Entorno& e) {
  if (!e.abrir()) return false;
  for (int i = 0; i < 300; ++i)
    if (!e.cuenta(fmt::format("bench-vivo-0000-0000-00000000{:04}", i), 2, 0)) return false;
  // The first run of the process posts them all; the cloud then holds every one.
  tarvo::waiter::reconciliarCuentasAbiertasNube(e.app, true);
  return e.nube.filas("pos_cuentas_abiertas").size() == 300;
}

void BM_ConciliacionSinCambios300(benchmark::State& state) {
  Entorno e;
  if (!sembrar300(e)) return tarvo::bench::saltar(state, "no se pudieron sembrar las cuentas");
  auto ahora = tarvo::waiter::RelojConciliacion::now();
  for (auto _ : state) {
    // The time is handed in and moved on 16 seconds per pass, so passes are spaced apart on the
    // reconciliation's clock without any real waiting.
    ahora += 16s;
    tarvo::waiter::reconciliarCuentasAbiertasNube(e.app, false, ahora);
  }
  // Seeding already made 300 posts, one per account, so a single account sent again during the
  // loop would give 301 and fail the run.
  if (e.nube.solicitudes("POST", "/rest/v1/pos_cuentas_abiertas").size() != 300)
    state.SkipWithError("la conciliación volvió a subir cuentas");
}
BENCHMARK(BM_ConciliacionSinCambios300)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ConciliacionSinCambios300Crudo(benchmark::State& state) {
  Entorno e;
  if (!sembrar300(e)) return tarvo::bench::saltar(state, "no se pudieron sembrar las cuentas");
  tarvo::bench::Crudo k;
  // Stays null when either the open or the prepare fails, so one check covers both.
  sqlite3_stmt* s = k.abrir(e.ruta) ? k.preparar(tarvo::waiter::kAbiertasRecientes) : nullptr;
  if (!s) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  const std::string url = e.nube.url() + "/rest/v1/pos_cuentas_abiertas?sede_id=eq.S1&select=id";
  for (auto _ : state) {
    std::size_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
      ++n;
    }
    sqlite3_reset(s);
    std::string r;
    // The empty body makes enviar leave out the content headers and post fields. Requiring 300
    // local rows as well ensures the query did the full work being compared.
    if (tarvo::bench::enviar("GET", url, e.nube.clave(), e.token, "", r) != 200 || n != 300)
      return state.SkipWithError("lectura");
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_ConciliacionSinCambios300Crudo)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
