// Open accounts on a till that has worked for months: 100,000 finished
// orders with 300,000 lines in one file. A save of a 20-line account (10
// already in the kitchen) without its background tasks, beside the same
// statements stepped through the bare C API in one transaction; the list of
// 50 open accounts; an order's lines by the first 8 characters of its id.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/base_cuentas.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "orders/cancelaciones/sentencias_deteccion.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "orders/cuentas/sentencias_cuenta.h"
#include "platform/aleatorio.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using namespace tarvo::bench::cuentas;
// The same 20 lines feed both saves: one goes through guardarCuenta, the other steps the prepared
// statements by hand under an id with its own suffix, so the two never write the same account.
// Each save repeats over a single account, so from the second round on it replaces lines that are
// already there. The two reads check how many rows come back and stop with an error when there are
// too few or the wrong number, so an empty answer can't pass for a fast one.
constexpr const char* kCuenta = "c0ffee00-1111-4222-8333-444455556666";

// 20 lines: the first 10 in the kitchen since round 1, the others new.
std::vector<tarvo::pos::ItemCarrito> lineasCuenta() {
  std::vector<tarvo::pos::ItemCarrito> v;
  for (int i = 0; i < kProductosCuenta; ++i) {
    tarvo::pos::ItemCarrito l;
    l.id = fmt::format("{}-l{:02}", kCuenta, i);
    l.producto_id = fmt::format("p{}", i);
    l.nombre = fmt::format("Producto {}", i);
    l.cantidad = 2;
    l.precio_unitario = 1.5 + i;
    l.impreso_cocina = i < 10;
    l.ronda = i < 10 ? 1 : 0;
    v.push_back(l);
  }
  return v;
}

void BM_GuardarComandaAbierta(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  tarvo::orders::DatosCuenta d{.id = kCuenta, .sedeId = "S1", .usuarioId = "u1", .nombre = "Mesa 12",
                               .mesero = "Luis", .lineas = lineasCuenta(), .total = 500};
  for (auto _ : state) {
    auto r = tarvo::orders::guardarCuenta(*app, d);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    benchmark::DoNotOptimize(r->ronda.size());
  }
}
BENCHMARK(BM_GuardarComandaAbierta)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Every statement the save runs, with the same values, on one connection
// opened with the pool's pragmas; the payload's text is made once.
void BM_CuentaCApi(benchmark::State& state) {
  if (!base().error.empty()) return tarvo::bench::saltar(state, base().error.c_str());
  Crudo k;
  if (!k.abrir(base().ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  // One value is compared with three columns, so the loop binds it three times. The IFNULL tests
  // keep products with a blank code from matching a blank value.
  auto* producto = k.preparar(
      "SELECT id, nombre FROM Productos WHERE (id = ? OR (IFNULL(id_pos, '') != '' AND id_pos = ?) OR "
      "(IFNULL(codigo_barras, '') != '' AND codigo_barras = ?)) AND activo = 1 LIMIT 1");
  auto* ajustes = k.preparar(tarvo::orders::kAjustesCuenta);
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* cajero = k.preparar(tarvo::orders::kNombreCajeroCuenta);
  auto* asegurar = k.preparar(tarvo::orders::kAsegurarCajeroCuenta);
  auto* ronda = k.preparar(tarvo::orders::kUltimaRonda);
  auto* guardada = k.preparar(tarvo::orders::kCuentaGuardada);
  auto* cuenta = k.preparar(tarvo::orders::kGuardarCuenta);
  auto* nombre = k.preparar(tarvo::orders::kNombreCuenta);
  auto* enviadas = k.preparar(tarvo::orders::kLineasEnviadas);
  auto* borrar = k.preparar(tarvo::orders::kBorrarLineasCuenta);
  auto* linea = k.preparar(
      "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
      "descuento, impreso_cocina, notas) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto* encolar = k.preparar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)");
  auto* confirmar = k.preparar("COMMIT");
  // k.s holds the statements prepared on this connection, so one loop finds any that failed to
  // compile.
  for (auto* x : k.s)
    if (!x) return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));

  const std::string id = std::string(kCuenta) + "-crudo";
  const auto ls = lineasCuenta();
  const std::string fecha = "2026-12-15T14:05:00-04:00";
  const std::string payload(2600, 'x');  // about the size of this account's row
  // Plays the part of the account's next round: the last round is queried below, but its result
  // isn't read back. New lines are stored with 1 on the first pass, 2 on the second and so on,
  // while those already sent keep 1.
  int64_t r = 0;
  for (auto _ : state) {
    // &= always evaluates its right side, so a failed step doesn't cut the sequence short: the
    // COMMIT is still stepped, and the result is judged once at the end of the pass.
    bool ok = true;
    // The products and settings are read before the transaction starts, so the write lock isn't
    // held during these lookups.
    for (const auto& l : ls) {
      texto(producto, 1, l.producto_id);
      texto(producto, 2, l.producto_id);
      texto(producto, 3, l.producto_id);
      ok &= paso(producto);
    }
    ok &= paso(ajustes);
    // IMMEDIATE takes the write lock at once; a transaction that began by reading could be refused
    // the lock at its first write.
    ok &= paso(empezar);
    texto(cajero, 1, "u1");
    ok &= paso(cajero);
    texto(asegurar, 1, "u1");
    texto(asegurar, 2, "Ana");
    ok &= paso(asegurar);
    texto(ronda, 1, id);
    ok &= paso(ronda);
    ++r;
    texto(guardada, 1, id);
    ok &= paso(guardada);
    const std::string ps[] = {id, "S1", "u1", "", "Mesa 12", "", "", "Luis"};
    for (int i = 0; i < 8; ++i) texto(cuenta, i + 1, ps[i]);
    sqlite3_bind_double(cuenta, 9, 500);
    sqlite3_bind_double(cuenta, 10, 0);
    sqlite3_bind_double(cuenta, 11, 500);
    texto(cuenta, 12, "ABIERTA");
    texto(cuenta, 13, fecha);
    ok &= paso(cuenta);
    texto(nombre, 1, id);
    ok &= paso(nombre);
    texto(enviadas, 1, id);
    ok &= paso(enviadas);
    // The old lines have to go first, because the inserts below use the same line ids in every
    // round.
    texto(borrar, 1, id);
    ok &= paso(borrar);
    for (const auto& l : ls) {
      texto(linea, 1, l.id + "-crudo");
      texto(linea, 2, id);
      texto(linea, 3, l.producto_id);
      texto(linea, 4, l.nombre);
      sqlite3_bind_double(linea, 5, l.cantidad);
      sqlite3_bind_double(linea, 6, l.precio_unitario);
      sqlite3_bind_double(linea, 7, 0);
      sqlite3_bind_int64(linea, 8, l.impreso_cocina ? 1 : r);
      texto(linea, 9, "");
      ok &= paso(linea);
    }
    texto(encolar, 1, tarvo::nuevoUUID());
    // A new id for each pass, since the queue gains a row every time and nothing here removes
    // them.
    texto(encolar, 2, "pos_cuentas_abiertas");
    texto(encolar, 3, "UPSERT");
    texto(encolar, 4, payload);
    ok &= paso(encolar);
    ok &= paso(confirmar);
    if (!ok) return state.SkipWithError(sqlite3_errmsg(k.c));
  }
}
BENCHMARK(BM_CuentaCApi)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ObtenerCuentasAbiertas(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  for (auto _ : state) {
    auto r = tarvo::orders::ObtenerCuentasAbiertas(*app);
    // A minimum and not an exact count, so further open accounts, such as those the saves above
    // write, don't make it fail.
    if (!r || r->size() < kAbiertas) return state.SkipWithError("no se listaron las cuentas");
  }
}
BENCHMARK(BM_ObtenerCuentasAbiertas)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ObtenerDetallesPedidoPrefijo(benchmark::State& state) {
  auto app = abrirApp(state);
  if (!app) return;
  // Only the first 8 characters are passed, so the order has to be found by prefix; the exact line
  // count below shows that a single order's lines came back.
  const std::string prefijo = idPedido(77'777).substr(0, 8);
  for (auto _ : state) {
    auto r = tarvo::orders::ObtenerDetallesPedido(*app, prefijo);
    if (r.size() != kLineasPorPedido) return state.SkipWithError("no se leyeron las líneas");
  }
}
BENCHMARK(BM_ObtenerDetallesPedidoPrefijo)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
