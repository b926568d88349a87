// A manual backup of a till with 100,000 sales.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/respaldos/respaldos.h"

namespace {

namespace fs = std::filesystem;

// Fills a new database in a temporary folder with 100,000 sales inside one transaction, then times
// BackupDatabase on it. The App starts from two null pointers and receives its pool, database path
// and backup folder before the loop starts. Within an iteration only the backup call is timed;
// checking and removing its result happen while the timer is paused. The pool is closed before the
// folder that holds its file is deleted.
void BM_RespaldoCienMilVentas(benchmark::State& state) {
  // mkdtemp overwrites the six X characters in place, so the template has to be a mutable string.
  std::string plantilla = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
  const fs::path carpeta = ::mkdtemp(plantilla.data());
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = (carpeta / "tarvo_pos.db").string();
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) {
    tarvo::bench::saltar(state, db.error().mensaje.c_str());
    return;
  }
  app.fijarDb(*db);
  app.fijarDbPath(ruta);
  {
    auto tx = (*db)->transaccion();
    for (int i = 0; tx && i < 100000; ++i)
      (void)tx->ejecutar(
          "INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, mesa_identificador, nota) "
          "VALUES (?, 'sistema', ?, 'venta', 'cobrado', ?, ?)",
          {"venta-" + std::to_string(i), 3.25 * (i % 400), "Mesa " + std::to_string(i % 30), "sin cebolla"});
    if (!tx || !tx->confirmar()) {
      tarvo::bench::saltar(state, "no se pudieron crear las ventas");
      return;
    }
  }
  (void)tarvo::SaveBackupConfig(app, {.Ubicacion = (carpeta / "respaldos").string()});

  for (auto _ : state) {
    std::string r = tarvo::BackupDatabase(app);
    state.PauseTiming();
    // If no file exists under the returned name, the string itself is reported as the error text.
    if (!fs::exists(r)) {
      state.SkipWithError(r.c_str());
      break;
    }
    fs::remove(r);  // each run writes a new file
    state.ResumeTiming();
  }
  (*db)->cerrar();
  fs::remove_all(carpeta);
}
BENCHMARK(BM_RespaldoCienMilVentas)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
