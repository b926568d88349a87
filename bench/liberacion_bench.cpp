// Ending and shrinking accounts on the months-old till of the saves'
// benchmark: one line of a 20-line account cancelled (without what follows
// the commit); a 10-line account with two payments released, beside the
// finish of the same sale with its lines and payments already in hand.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/base_cuentas.h"
#include "bench/saltar.h"
#include "orders/cancelaciones/cancelar_item.h"
#include "orders/cancelaciones/sentencias_cancelar_item.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "orders/liberacion/liberar_mesa.h"
#include "platform/aleatorio.h"
#include "pos/venta/finalizar_venta.h"

namespace {

using namespace tarvo::bench::cuentas;

// An open account of `lineas` lines, all in the kitchen, and `pagos` payments.
bool sembrarCuenta(tarvo::App& app, const std::string& id, int lineas, int pagos, double cantidad) {
  // The app must already have its base set.
  auto& db = *app.db();
  // The replace and the two deletes below make seeding repeatable: each run starts from the same
  // account even if an earlier one changed it. The total counts one unit of 10 per line, so 10
  // lines give 100 whatever cantidad is.
  bool ok = db.ejecutar("INSERT OR REPLACE INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesero_nombre, "
                        "total, propina, saldo_pendiente, tipo, estado, estado_mesa) VALUES (?, 'S1', 'u1', 'Mesa 30', "
                        "'Luis', ?, 0, 0, 'mesa', 'abierto', 'PAGADA_EN_MESA')",
                        {id, 10.0 * lineas})
                .has_value();
  ok &= db.ejecutar("DELETE FROM Detalles_Pedido WHERE pedido_id = ?", {id}).has_value();
  ok &= db.ejecutar("DELETE FROM Pagos_Pedido WHERE pedido_id = ?", {id}).has_value();
  // Line ids are padded to two digits, l00 to l19 for 20 lines, so l10 is the eleventh.
  for (int i = 0; i < lineas; ++i)
    ok &= db.ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                      "precio_unitario, impreso_cocina) VALUES (?, ?, ?, ?, ?, 10, 1)",
                      {fmt::format("{}-l{:02}", id, i), id, fmt::format("p{}", i), fmt::format("Producto {}", i),
                       cantidad})
              .has_value();
  // Splits the total evenly: 10 lines and 2 payments give 50 in Efectivo and 50 in Zelle. With
  // pagos at 0 the body does not run, so there is no division by zero.
  for (int i = 0; i < pagos; ++i)
    ok &= db.ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, verificado) VALUES (?, ?, ?, ?, 1)",
                      {fmt::format("{}-p{}", id, i), id, i == 0 ? "Efectivo" : "Zelle", 10.0 * lineas / pagos})
              .has_value();
  // A failed statement does not stop the later ones; ok carries the failure to this result.
  return ok;
}

void BM_CancelarItemComanda(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  const std::string id = "bench-cancelar-0000-0000-000000000001";
  // Units enough that every iteration reduces the same line.
  if (!sembrarCuenta(*app, id, 20, 0, 1e9)) return tarvo::bench::saltar(state, "no se pudo sembrar la cuenta");
  const std::string linea = id + "-l10";
  for (auto _ : state) {
    // Takes one unit from the same line each time, so the account keeps its 20 lines and the work
    // stays alike between iterations.
    auto r = tarvo::orders::cancelarLineaPedido(*app, id, linea, "", "", 1, "bench", "Ana");
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    benchmark::DoNotOptimize(r->total);
  }
}
BENCHMARK(BM_CancelarItemComanda)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The cancellation's statements stepped through the bare C API in one
// transaction, on a connection with the pool's pragmas.
void BM_CancelarItemCApi(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  const std::string id = "bench-cancelar-0000-0000-000000000002";
  if (!sembrarCuenta(*app, id, 20, 0, 1e9)) return tarvo::bench::saltar(state, "no se pudo sembrar la cuenta");
  // The app serves to seed the account and is let go before the raw connection opens on the file.
  app.reset();
  Crudo k;
  if (!k.abrir(base().ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  // Preparing happens ahead of the loop, which leaves binding and stepping to be timed. BEGIN
  // IMMEDIATE takes the write lock at once instead of at the first write.
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* buscar = k.preparar(tarvo::orders::kLineaPorId);
  auto* reducir = k.preparar(tarvo::orders::kReducirLineaCancelada);
  auto* total = k.preparar(tarvo::orders::kTotalTrasCancelar);
  auto* leer = k.preparar(tarvo::orders::kLeerTotalCancelado);
  auto* auditar = k.preparar(tarvo::orders::kAuditoriaLocal);
  auto* confirmar = k.preparar("COMMIT");
  for (auto* x : k.s)
    if (!x) return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  const std::string linea = id + "-l10";
  // Built here so that allocating the 160 characters is not timed.
  const std::string detalle(160, 'x');
  for (auto _ : state) {
    bool ok = paso(empezar);
    texto(buscar, 1, id);
    texto(buscar, 2, linea);
    ok &= paso(buscar);
    // Both parameters get 1, the same single unit that BM_CancelarItemComanda cancels.
    sqlite3_bind_double(reducir, 1, 1);
    sqlite3_bind_double(reducir, 2, 1);
    texto(reducir, 3, linea);
    ok &= paso(reducir);
    // Runs after the reduction and inside its transaction, so anything it reads from that line is
    // already reduced. The account's id fills both parameters.
    texto(total, 1, id);
    texto(total, 2, id);
    ok &= paso(total);
    texto(leer, 1, id);
    ok &= paso(leer);
    // A fresh UUID per iteration; the other five audit values repeat.
    texto(auditar, 1, tarvo::nuevoUUID());
    texto(auditar, 2, "2026-12-15T14:05:00-04:00");
    texto(auditar, 3, "Ana");
    texto(auditar, 4, "Cancelacion Producto POS");
    texto(auditar, 5, detalle);
    texto(auditar, 6, "");
    ok &= paso(auditar);
    // The commit falls inside the timing, so each iteration pays for its whole transaction.
    ok &= paso(confirmar);
    if (!ok) return state.SkipWithError(sqlite3_errmsg(k.c));
  }
}
BENCHMARK(BM_CancelarItemCApi)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_LiberarMesaPagada(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  const std::string id = "bench-liberar-0000-0000-000000000001";
  if (!sembrarCuenta(*app, id, 10, 2, 1)) return tarvo::bench::saltar(state, "no se pudo sembrar la cuenta");
  // The account is seeded once, so from the second iteration on the call meets it as the previous
  // release left it.
  for (auto _ : state) {
    auto r = tarvo::orders::LiberarMesaPagada(*app, id);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    benchmark::DoNotOptimize(r->size());
  }
}
BENCHMARK(BM_LiberarMesaPagada)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same sale finished with what the release reads already in hand.
void BM_FinalizarVentaMismaVenta(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  const std::string id = "bench-finalizar-0000-0000-00000000001";
  if (!sembrarCuenta(*app, id, 10, 2, 1)) return tarvo::bench::saltar(state, "no se pudo sembrar la cuenta");
  // Read once, outside the timing; LiberarMesaPagada is handed just the id.
  const auto lineas = tarvo::orders::ObtenerDetallesPedido(*app, id);
  // The same payments that sembrarCuenta stores for this account: two of 50 against a total of
  // 100.
  const std::vector<tarvo::pos::Pago> pagos = {{.tipo_pago = "Efectivo", .monto = 50, .verificado = true},
                                               {.tipo_pago = "Zelle", .monto = 50, .verificado = true}};
  for (auto _ : state) {
    // The table, the waiter's name and the 100 repeat the seeded row, so both benchmarks finish an
    // equal sale.
    auto r = tarvo::pos::FinalizarVenta(*app, id, "S1", "u1", "", "Mesa 30", "", "", "Luis", lineas, pagos, 100, 100,
                                        1, 0, 0);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    benchmark::DoNotOptimize(r->size());
  }
}
BENCHMARK(BM_FinalizarVentaMismaVenta)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
