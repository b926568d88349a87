// The local database: the start-up opening of a full file, and the pool's
// cost over the bare C API for one write transaction of 1,000 inserts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "bench/saltar.h"
#include "core/base_datos/base_datos.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using tarvo::bd::InitDB;

constexpr int kFilas = 1000;
constexpr const char* kCrear = "CREATE TABLE IF NOT EXISTS Medida (id INTEGER PRIMARY KEY, nombre TEXT, monto REAL)";
constexpr const char* kInsertar = "INSERT INTO Medida (id, nombre, monto) VALUES (?, ?, ?)";

void BM_AbrirBaseDatosExistente(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  {
    // This first opening creates the file outside the timing, so the timed ones below meet a
    // database that already has its schema.
    auto db = InitDB(ruta);
    if (!db) return tarvo::bench::saltar(state, db.error().mensaje.c_str());
    (*db)->cerrar();
  }
  for (auto _ : state) {
    // Each round times the opening and the close that follows it.
    auto db = InitDB(ruta);
    if (!db) return state.SkipWithError(db.error().mensaje.c_str());
    (*db)->cerrar();
  }
}
BENCHMARK(BM_AbrirBaseDatosExistente)->Unit(benchmark::kMillisecond);

void BM_MilInsercionesPool(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  auto db = InitDB(dir / "tarvo_pos.db");
  if (!db || !(*db)->ejecutar(kCrear)) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  for (auto _ : state) {
    auto tx = (*db)->transaccion();
    if (!tx) return state.SkipWithError(tx.error().mensaje.c_str());
    // The ids run from 0 to 999 and are the table's primary key, so the table must be empty when a
    // round starts.
    for (int i = 0; i < kFilas; ++i) {
      if (!tx->ejecutar(kInsertar, {i, "Producto de prueba", i * 1.5})) return state.SkipWithError("inserción fallida");
    }
    if (!tx->confirmar()) return state.SkipWithError("confirmación fallida");
    // Emptying the table is kept off the clock, and the next round would break the primary key
    // without it.
    state.PauseTiming();
    (void)(*db)->ejecutar("DELETE FROM Medida");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MilInsercionesPool)->Unit(benchmark::kMillisecond);

// The same work on one connection with one prepared statement.
void BM_MilInsercionesCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "crudo.db";
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(c, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;", nullptr,
                   nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(c, kCrear, nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Needed after a failed open too, because SQLite usually hands back a connection even then;
    // closing a null one does nothing.
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo preparar la base");
  }
  sqlite3_stmt* s = nullptr;
  // Prepared once, before the timing: the rounds pay for binding, stepping and resetting, not for
  // parsing the SQL.
  if (sqlite3_prepare_v2(c, kInsertar, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo preparar la inserción");
  }
  const std::string nombre = "Producto de prueba";
  for (auto _ : state) {
    // IMMEDIATE takes the write lock at the start rather than at the first insert.
    if (sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) break;
    for (int i = 0; i < kFilas; ++i) {
      sqlite3_bind_int64(s, 1, i);
      // SQLITE_TRANSIENT has SQLite copy the text at each bind, which is part of the measured
      // work.
      sqlite3_bind_text(s, 2, nombre.c_str(), static_cast<int>(nombre.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 3, i * 1.5);
      if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("inserción fallida");
      // A stepped statement must be reset before its parameters can be bound again.
      sqlite3_reset(s);
    }
    if (sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("confirmación fallida");
    state.PauseTiming();
    sqlite3_exec(c, "DELETE FROM Medida", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  // Finalized before the close, since sqlite3_close refuses a connection that still has
  // statements.
  sqlite3_finalize(s);
  sqlite3_close(c);
}
BENCHMARK(BM_MilInsercionesCApi)->Unit(benchmark::kMillisecond);

}  // namespace
