// The waiters' list, which the sale counter's full load asks for at every
// start and sync, over 100,000 stored orders (40 waiter names among them,
// a seventh with none) and 20 waiter users. Beside it, the same union stepped
// with the bare C API.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "orders/meseros/meseros.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// Times the building of the waiters' name list from two sources, the users and the names written
// on orders. Both benchmarks fill a new database through poblarMeseros before the clock starts,
// then repeat the read and check the number of names in each iteration. The data is shaped so that
// duplicates, blanks and differences in case all affect that number.
constexpr int kPedidosMeseros = 100000;
// Depends on the data below: changing the 20, the 15 or the 40 in poblarMeseros changes this
// count.
constexpr std::size_t kNombresMeseros = 45;  // 40 on orders, 20 users of which 15 overlap (in other case: 5 more)

bool poblarMeseros(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  // A single transaction for all the inserts, as a commit per row would make the set-up far
  // slower. Any failed insert returns before the commit.
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  // The roles alternate so that both kinds of user the list accepts are present. Users 15 to 19
  // are in capitals, and "MESERO 15" counts as a different name from the orders' "Mesero 15".
  for (int i = 0; i < 20; ++i)
    if (!tx->ejecutar("INSERT INTO Usuarios (id, nombre, rol) VALUES (?, ?, ?)",
                      {fmt::format("u{}", i), i < 15 ? fmt::format("Mesero {}", i) : fmt::format("MESERO {}", i),
                       std::string(i % 2 ? "vendedor" : "mesero")}))
      return false;
  // Orders 0, 7, 14 and so on have a blank name, which the list must drop. The other orders still
  // cover all 40 names: order 0 is blank, but order 40 gives "Mesero 0".
  for (int i = 0; i < kPedidosMeseros; ++i)
    if (!tx->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, mesero_nombre) "
                      "VALUES (?, 'sistema', 12.5, 'restaurante', 'pagado', ?)",
                      {fmt::format("p{:06}", i), i % 7 == 0 ? std::string() : fmt::format("Mesero {}", i % 40)}))
      return false;
  return tx->confirmar().has_value();
}

void BM_ObtenerMeseros100k(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!poblarMeseros(app, dir / "tarvo_pos.db")) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  for (auto _ : state) {
    auto r = tarvo::orders::ObtenerMeseros(app);
    // Checked within the loop, so that a wrong list fails the run instead of giving a misleading
    // time.
    if (!r || r->size() != kNombresMeseros)
      return state.SkipWithError("la lista no dio 45 nombres");
    benchmark::DoNotOptimize(r->data());
  }
}
BENCHMARK(BM_ObtenerMeseros100k)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_MeserosCApi100k(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblarMeseros(app, ruta)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::bench::Crudo crudo;
  // The UNION removes exact repeats. The order ignores case first, and the second key settles
  // ties, putting "MESERO 15" before "Mesero 15".
  sqlite3_stmt* s = nullptr;
  if (!crudo.abrir(ruta) ||
      !(s = crudo.preparar("SELECT nombre FROM Usuarios WHERE rol IN ('mesero', 'vendedor') AND nombre IS NOT NULL "
                           "AND nombre != '' UNION SELECT mesero_nombre FROM Pedidos WHERE mesero_nombre IS NOT NULL "
                           "AND mesero_nombre != '' ORDER BY 1 COLLATE NOCASE, 1")))
    return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  for (auto _ : state) {
    // Counts the rows whose text is not empty, which also makes the loop fetch each name.
    std::size_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) n += static_cast<std::size_t>(sqlite3_column_bytes(s, 0)) > 0;
    // Rewinds the statement so that the next iteration runs the whole query again.
    sqlite3_reset(s);
    if (n != kNombresMeseros) return state.SkipWithError("la lectura no dio 45 nombres");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_MeserosCApi100k)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
