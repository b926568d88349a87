// The customer search as the cashier types, over 20,000 customers with a
// query that matches none: every row is read and folded. Beside it, the
// same rows read with the bare C API, the floor any search stands on, and
// the same read sorted by SQLite, which the search leaves to its matches.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <string>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "pos/clientes/clientes.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

constexpr int kClientes = 20000;
constexpr const char* kLeerTodos =
    "SELECT id, nombre, COALESCE(rif_cedula, ''), COALESCE(telefono, ''), COALESCE(lista_precio_id, '') "
    "FROM Clientes";
constexpr const char* kLeerOrdenados =
    "SELECT id, nombre, COALESCE(rif_cedula, ''), COALESCE(telefono, ''), COALESCE(lista_precio_id, '') "
    "FROM Clientes ORDER BY CASE WHEN rif_cedula IS NOT NULL AND rif_cedula != '' THEN 0 ELSE 1 END, nombre ASC";

const char* const kNombres[] = {"José", "María", "Ángel", "Peña", "Luis", "Carmen", "Núñez", "Gómez"};

// A file database of `kClientes` customers, most with a document and a phone.
bool poblar(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  for (int i = 0; i < kClientes; ++i) {
    std::string nombre = fmt::format("{} {} {}", kNombres[i % 8], kNombres[(i / 8) % 8], i);
    std::string doc = i % 5 == 0 ? "" : fmt::format("V-{}", 10000000 + i * 37);
    std::string tel = i % 3 == 0 ? "" : fmt::format("0414-{}", 1000000 + i);
    if (!tx->ejecutar("INSERT INTO Clientes (id, nombre, rif_cedula, telefono) VALUES (?, ?, ?, ?)",
                      {fmt::format("c{}", i), nombre, doc, tel}))
      return false;
  }
  return tx->confirmar().has_value();
}

void BM_BuscarClientesSinCoincidencia(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!poblar(app, dir / "tarvo_pos.db")) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  for (auto _ : state) {
    auto r = tarvo::pos::BuscarClientes(app, "xqzw");
    if (!r || !r->empty()) return state.SkipWithError("la búsqueda falló o encontró algo");
    benchmark::DoNotOptimize(r->data());
  }
}
BENCHMARK(BM_BuscarClientesSinCoincidencia)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The query stepped on one connection, every column read as text.
void BM_LeerClientesCApi(benchmark::State& state, const char* sql) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblar(app, ruta)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  sqlite3* c = nullptr;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(c, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  }
  for (auto _ : state) {
    std::size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
      for (int k = 0; k < 5; ++k) {
        benchmark::DoNotOptimize(sqlite3_column_text(s, k));
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, k));
      }
    sqlite3_reset(s);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(s);
  sqlite3_close(c);
}
BENCHMARK_CAPTURE(BM_LeerClientesCApi, tabla, kLeerTodos)
    ->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_LeerClientesCApi, ordenados, kLeerOrdenados)
    ->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
