// The two station reads on hot paths: the dispatch reads every station (with
// its routed categories) for each round, and the override panel loads every
// active product with its effective station. Beside each, the same SQL
// stepped with the bare C API on one connection, the floor they stand on.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <string>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "orders/estaciones/estaciones.h"
#include "orders/estaciones/rutas.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// Also the exact number of stations the timed read must return.
constexpr int kEstaciones = 20;
constexpr int kCategorias = 300;
constexpr int kProductos = 5000;
// A multiple of kEstaciones, which spreads these categories evenly: five to a station.
constexpr int kCategoriasProductos = 100;

// Nine columns, the count handed to recorrer. A null, zero or negative font size becomes 100 and
// such a number of copies becomes 1.
constexpr const char* kLeerEstacionesBench =
    "SELECT id, nombre, IFNULL(impresora, ''), IFNULL(tipo_impresora, 'windows'), IFNULL(papel, '80mm'), "
    "CASE WHEN tamano_fuente IS NULL OR tamano_fuente <= 0 THEN 100 ELSE tamano_fuente END, "
    "CASE WHEN copias IS NULL OR copias <= 0 THEN 1 ELSE copias END, es_principal, activa "
    "FROM Estaciones_Impresion ORDER BY es_principal DESC, nombre ASC";
// An empty station counts as no route, the same as NULL.
constexpr const char* kCategoriasBench =
    "SELECT estacion_id, id FROM Categorias WHERE estacion_id IS NOT NULL AND estacion_id != ''";
// The product's own station and its category's come back as two columns, with no choice made
// between them here. The LEFT JOIN keeps products that have no category.
constexpr const char* kProductosBench =
    "SELECT p.id, p.nombre, IFNULL(p.categoria_id, ''), IFNULL(c.nombre, 'Sin Categoría'), "
    "IFNULL(p.estacion_id, ''), IFNULL(c.estacion_id, '') FROM Productos p "
    "LEFT JOIN Categorias c ON p.categoria_id = c.id WHERE p.activo = 1 ORDER BY p.nombre ASC";

// 20 stations with 300 categories routed among them, or 5,000 active
// products in 100 categories (a tenth with an override of their own).
bool poblar(tarvo::App& app, const std::string& ruta, bool productos) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  // One transaction for the whole fill, so thousands of inserts do not each pay for a commit of
  // their own.
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  // Removes whatever stations InitDB left, since the benchmark accepts exactly kEstaciones rows.
  if (!tx->ejecutar("DELETE FROM Estaciones_Impresion")) return false;
  // Ids are in hexadecimal: station 19 is est_00000013. Only station 0 is the principal one.
  for (int i = 0; i < kEstaciones; ++i)
    if (!tx->ejecutar(
            "INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, "
            "copias, es_principal, activa) VALUES (?, ?, ?, 'windows', '80mm', 100, 1, ?, 1)",
            {fmt::format("est_{:08x}", i), fmt::format("Estación {}", i), fmt::format("Impresora-{}", i), i == 0}))
      return false;
  const int categorias = productos ? kCategoriasProductos : kCategorias;
  // Stations are dealt in turn, so category 23 goes to station 3. With 300 categories each station
  // gets 15.
  for (int i = 0; i < categorias; ++i)
    if (!tx->ejecutar("INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda) VALUES (?, ?, ?, ?)",
                      {fmt::format("cat-{}", i), fmt::format("Categoría {}", i),
                       fmt::format("est_{:08x}", i % kEstaciones), i % 7 == 0}))
      return false;
  // 7919 shares no factor with 5,000, so the names are distinct but out of insertion order:
  // product 1 is "Producto 02919" and product 2 is "Producto 00838". The ORDER BY therefore has
  // real sorting to do. Products without an override store an empty string, not NULL.
  if (productos)
    for (int i = 0; i < kProductos; ++i)
      if (!tx->ejecutar("INSERT INTO Productos (id, nombre, precio_venta, categoria_id, estacion_id, activo) "
                        "VALUES (?, ?, 5, ?, ?, 1)",
                        {fmt::format("prod-{}", i), fmt::format("Producto {:05}", (i * 7919) % kProductos),
                         fmt::format("cat-{}", i % kCategoriasProductos),
                         i % 10 == 0 ? fmt::format("est_{:08x}", i % kEstaciones) : std::string()}))
        return false;
  return tx->confirmar().has_value();
}

void BM_GetEstacionesImpresion(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  // Filling the base comes before the loop, so it is not in the measured time.
  if (!poblar(app, dir / "tarvo_pos.db", false)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  for (auto _ : state) {
    auto r = tarvo::orders::GetEstacionesImpresion(app);
    // A short or failed read ends the run with an error, so it cannot pass for a fast one.
    if (!r || r->size() != kEstaciones) return state.SkipWithError("la lectura falló");
    benchmark::DoNotOptimize(r->data());
  }
}
BENCHMARK(BM_GetEstacionesImpresion)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_GetProductosParaEstaciones(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!poblar(app, dir / "tarvo_pos.db", true)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  for (auto _ : state) {
    auto r = tarvo::orders::GetProductosParaEstaciones(app, "");
    if (!r || r->size() != kProductos) return state.SkipWithError("la lectura falló");
    benchmark::DoNotOptimize(r->data());
  }
}
BENCHMARK(BM_GetProductosParaEstaciones)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Owns the handle, so early returns close it too. Closing a null handle does nothing.
struct Conexion {
  sqlite3* c = nullptr;
  ~Conexion() { sqlite3_close(c); }
};

// Steps `s` to its end reading `columnas` columns as text.
std::size_t recorrer(sqlite3_stmt* s, int columnas) {
  std::size_t bytes = 0;
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int k = 0; k < columnas; ++k) {
      // Text is asked for before its length: SQLite then turns numbers into text, and the byte
      // count below is that of the converted value.
      benchmark::DoNotOptimize(sqlite3_column_text(s, k));
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, k));
    }
  // Takes the statement back to its first row, so the next pass can step it again without
  // preparing it anew.
  sqlite3_reset(s);
  return bytes;
}

void BM_EstacionesCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblar(app, ruta, false)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  Conexion con;
  sqlite3_stmt* estaciones = nullptr;
  sqlite3_stmt* categorias = nullptr;
  // A second, read-only connection to the file the app has open; it sees the rows because poblar
  // has committed them. The || stops at the first failure, so nothing is prepared on a connection
  // that did not open.
  if (sqlite3_open_v2(ruta.c_str(), &con.c, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(con.c, kLeerEstacionesBench, -1, &estaciones, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(con.c, kCategoriasBench, -1, &categorias, nullptr) != SQLITE_OK)
    return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  for (auto _ : state) {
    // 9 and 2 are the column counts of the two queries and must change with them.
    benchmark::DoNotOptimize(recorrer(estaciones, 9) + recorrer(categorias, 2));
  }
  // Statements are finalized before `con` is destroyed, as sqlite3_close refuses to close a
  // connection that still has some.
  sqlite3_finalize(estaciones);
  sqlite3_finalize(categorias);
}
BENCHMARK(BM_EstacionesCApi)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ProductosCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblar(app, ruta, true)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  Conexion con;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &con.c, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(con.c, kProductosBench, -1, &s, nullptr) != SQLITE_OK)
    return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  // Preparation stays outside the loop, so only stepping and reading the six columns are timed.
  for (auto _ : state) benchmark::DoNotOptimize(recorrer(s, 6));
  sqlite3_finalize(s);
}
BENCHMARK(BM_ProductosCApi)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
