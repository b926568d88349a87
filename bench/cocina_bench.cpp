// The kitchen round's own cost. The routing over 100 and over 50,000
// products, beside its own reads stepped with the bare C API; the dispatch
// of three ESC/POS jobs into the capture backend (no pauses) runs beside
// three ready-made tickets written to it directly.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/cocina/rutas_comanda.h"
#include "orders/cocina/sentencias_cocina.h"
#include "orders/estaciones/estaciones.h"
#include "platform/impresion/cola_captura.h"
#include "printing/cola_app.h"
#include "printing/escpos/imprimir_raw.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// Two pairs of benchmarks, each setting the kitchen code beside a floor. The routing pair fills a
// catalogue with poblarCocina and sends it the round built by rondaVeinte, once through
// prepararTrabajosComanda and once through the bare statements. The dispatch pair writes to a
// capture queue with the same three printers, once from a small database through the whole
// dispatch and once with fixed text. Databases, rounds and queues are built before the timed
// loops, and the rounds rely on the ids and names that the filling functions write.
constexpr int kCategoriasCocina = 200;
constexpr int kEstacionesCocina = 6;
constexpr int kLineasRonda = 20;

// 6 stations on 6 printers (ESC/POS when asked), 200 categories spread
// over them (every fifth with its own ticket) and `productos` products with
// an id_pos and a barcode, a twentieth with a station of their own.
bool poblarCocina(tarvo::App& app, const std::string& ruta, const std::string& tipo, int productos) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  // Whatever stations InitDB left are removed, so the round is routed among the ones inserted
  // here.
  if (!tx || !tx->ejecutar("DELETE FROM Estaciones_Impresion")) return false;
  for (int i = 0; i < kEstacionesCocina; ++i)
    if (!tx->ejecutar("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, "
                      "copias, es_principal, activa) VALUES (?, ?, ?, ?, '80mm', 100, 1, ?, 1)",
                      {fmt::format("est_{}", i), fmt::format("Estación {}", i), fmt::format("impresora-{}", i), tipo,
                       i == 0}))
      return false;
  // Category i goes to station i % 6, so cat-7 belongs to est_1. A multiple of 5 asks for its own
  // ticket, which makes 40 of the 200.
  for (int i = 0; i < kCategoriasCocina; ++i)
    if (!tx->ejecutar("INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda) VALUES (?, ?, ?, ?)",
                      {fmt::format("cat-{}", i), fmt::format("Categoría {}", i),
                       fmt::format("est_{}", i % kEstacionesCocina), i % 5 == 0}))
      return false;
  // The factor 7919 shares no divisor with 100 or 50,000, so names are shuffled against ids
  // without repeating: with 100 products, prod-1 is Producto 00019. A product's own station can
  // differ from its category's: prod-40 has est_2 while cat-40 has est_4. Products without one
  // store an empty string, and each ninth is inactive.
  for (int i = 0; i < productos; ++i)
    if (!tx->ejecutar("INSERT INTO Productos (id, id_pos, codigo_barras, nombre, precio_venta, categoria_id, "
                      "estacion_id, activo) VALUES (?, ?, ?, ?, 5, ?, ?, ?)",
                      {fmt::format("prod-{}", i), fmt::format("POS{}", i), fmt::format("759{:09}", i),
                       fmt::format("Producto {:05}", (i * 7919) % productos),
                       fmt::format("cat-{}", i % kCategoriasCocina),
                       i % 20 == 0 ? fmt::format("est_{}", (i / 20) % kEstacionesCocina) : std::string(),
                       i % 9 != 0}))
      return false;
  return tx->confirmar().has_value();
}

// Twenty lines over products spread through the catalogue, named by id,
// id_pos or barcode; with `porNombre`, every fourth line by its name alone.
std::vector<tarvo::pos::ItemCarrito> rondaVeinte(int productos, bool porNombre) {
  // The argument must be the same count given to poblarCocina, and above zero because it is used
  // as a divisor; otherwise lines would name products that do not exist.
  std::vector<tarvo::pos::ItemCarrito> r;
  for (int i = 0; i < kLineasRonda; ++i) {
    tarvo::pos::ItemCarrito l;
    // The step lands on 20 different products in both catalogue sizes. With 50,000 it starts at
    // 11, 2470 and 4929 and ends at 46732 without wrapping.
    const int p = (i * 2459 + 11) % productos;
    // Only i % 4 can reach 3, the case that leaves producto_id empty, so with names on, 5 of the
    // 20 lines carry nothing but a name.
    const int forma = porNombre ? i % 4 : i % 3;
    l.producto_id = forma == 0 ? fmt::format("prod-{}", p) : forma == 1 ? fmt::format("POS{}", p)
                  : forma == 2 ? fmt::format("759{:09}", p) : "";
    l.nombre = fmt::format("Producto {:05}", (p * 7919) % productos);
    l.cantidad = 1 + i % 3;
    r.push_back(std::move(l));
  }
  return r;
}

// Arguments: products in the catalogue, and whether some lines come by name.
void BM_PrepararTrabajosComanda(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const int productos = static_cast<int>(state.range(0));
  if (!poblarCocina(app, dir / "tarvo_pos.db", "windows", productos))
    return tarvo::bench::saltar(state, "no se pudo poblar la base");
  // The stations are read once here and passed in, so their query stays out of the measured time.
  auto estaciones = tarvo::orders::GetEstacionesImpresion(app);
  if (!estaciones) return tarvo::bench::saltar(state, "sin estaciones");
  const auto ronda = rondaVeinte(productos, state.range(1) == 1);
  for (auto _ : state) {
    auto t = tarvo::orders::prepararTrabajosComanda(app, ronda, *estaciones);
    // The round always has lines to route, so an empty result counts as a failure.
    if (t.empty()) return state.SkipWithError("sin trabajos");
    benchmark::DoNotOptimize(t.data());
  }
}
BENCHMARK(BM_PrepararTrabajosComanda)
    ->Args({100, 0})
    ->Args({50000, 0})
    ->Args({100, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The routing's reads stepped with the bare C API: the category table and
// one indexed probe per line, over 50,000 products.
void BM_RutasRondaCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblarCocina(app, ruta, "windows", 50000)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::bench::Crudo con;
  // Each step runs only if the one before it worked, so a null prod covers a failed open as well
  // as either failed preparation.
  sqlite3_stmt* cats = con.abrir(ruta) ? con.preparar(tarvo::orders::kCategoriasRuta) : nullptr;
  sqlite3_stmt* prod = cats ? con.preparar(tarvo::orders::kProductoRuta) : nullptr;
  if (!prod) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  // No line goes by name alone, since the probe binds producto_id. The run to compare with is
  // therefore the one with arguments 50000 and 0.
  const auto ronda = rondaVeinte(50000, false);
  for (auto _ : state) {
    std::size_t bytes = 0;
    while (sqlite3_step(cats) == SQLITE_ROW)
      for (int k = 0; k < 4; ++k) bytes += static_cast<std::size_t>(sqlite3_column_bytes(cats, k));
    // The reset rewinds the statement, so the next iteration reads the category table again from
    // its first row.
    sqlite3_reset(cats);
    for (const auto& l : ronda) {
      tarvo::bench::texto(prod, 1, l.producto_id);
      while (sqlite3_step(prod) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(prod, 1));
      sqlite3_reset(prod);
    }
    // Using the byte total keeps the compiler from dropping the column reads as work without a
    // result.
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_RutasRondaCApi)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A small catalogue here: the dispatch's own work, not the routing's read.
bool poblarTresEstaciones(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  if (!tx || !tx->ejecutar("DELETE FROM Estaciones_Impresion")) return false;
  // Station i, category i and three products form a chain, so prod-1-2 reaches impresora-1 through
  // cat-1 and est_1. Only the first station is marked as the main one.
  for (int i = 0; i < 3; ++i) {
    if (!tx->ejecutar("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, "
                      "copias, es_principal, activa) VALUES (?, ?, ?, 'escpos', '80mm', 100, 1, ?, 1)",
                      {fmt::format("est_{}", i), fmt::format("Estación {}", i), fmt::format("impresora-{}", i),
                       i == 0}))
      return false;
    if (!tx->ejecutar("INSERT INTO Categorias (id, nombre, estacion_id) VALUES (?, ?, ?)",
                      {fmt::format("cat-{}", i), fmt::format("Categoría {}", i), fmt::format("est_{}", i)}))
      return false;
    for (int j = 0; j < 3; ++j)
      if (!tx->ejecutar("INSERT INTO Productos (id, nombre, precio_venta, categoria_id) VALUES (?, ?, 5, ?)",
                        {fmt::format("prod-{}-{}", i, j), fmt::format("Plato {} {}", i, j), fmt::format("cat-{}", i)}))
        return false;
  }
  return tx->confirmar().has_value();
}

// Nine lines, three for each station, with the ids and names that poblarTresEstaciones stores;
// this is what makes the round split into three jobs. The first line of each group also carries a
// comment to print.
std::vector<tarvo::pos::ItemCarrito> rondaTresTrabajos() {
  std::vector<tarvo::pos::ItemCarrito> r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      tarvo::pos::ItemCarrito l;
      l.producto_id = fmt::format("prod-{}-{}", i, j);
      l.nombre = fmt::format("Plato {} {}", i, j);
      l.cantidad = 1;
      l.comentario = j == 0 ? "sin cebolla" : "";
      r.push_back(std::move(l));
    }
  return r;
}

// These names must match the impresora-{i} that poblarTresEstaciones writes, since the jobs are
// addressed to them.
const std::vector<std::string> kImpresorasTres{"impresora-0", "impresora-1", "impresora-2"};

void BM_DespachoTresTrabajosEscPos(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!poblarTresEstaciones(app, dir / "tarvo_pos.db")) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::impresion::ColaCaptura cola({dir.ruta(), kImpresorasTres, {}, 0, 0});
  // The app is handed the address of a local queue, so the queue has to stay alive for as long as
  // the loop dispatches.
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  // The wait is replaced before the first dispatch, so the time measured is work and not pauses
  // between jobs.
  tarvo::orders::entornoDespachoCocina(app).esperar = [](tarvo::App&, std::chrono::milliseconds) {};
  const auto ronda = rondaTresTrabajos();
  for (auto _ : state) {
    // One iteration is a whole dispatch: the nine lines are routed, made into tickets and written
    // to the queue.
    auto r = tarvo::orders::imprimirComandaCocina(app, "a1b2-c3", ronda, "Mesa 4", "Ana",
                                                  {.ronda = 2, .copias = 1, .sinPantallas = true});
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
BENCHMARK(BM_DespachoTresTrabajosEscPos)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: three tickets of the same size, already built, to the same backend.
void BM_TresTicketsCapturaDirecta(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::impresion::ColaCaptura cola({dir.ruta(), kImpresorasTres, {}, 0, 0});
  // The text is built once, outside the loop, so neither routing nor ticket building enters the
  // time. An iteration writes it to all three printers, which makes it comparable to one dispatch
  // above.
  const std::string ticket(900, 'x');
  for (auto _ : state)
    for (const auto& impresora : kImpresorasTres)
      if (!tarvo::ImprimirRaw(cola, impresora, ticket)) return state.SkipWithError("no se pudo escribir");
}
BENCHMARK(BM_TresTicketsCapturaDirecta)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
