// GetConfig on a linked terminal: the most-called read of the system.
#include <benchmark/benchmark.h>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// Times repeated GetConfig calls on a new database in a temporary folder. The setup runs in order:
// the credential store, the database, the linked branch and company, then the stored key. A failed
// setup skips the benchmark, while a failed read stops it with an error.
void BM_GetConfigTerminalVinculada(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  tarvo::fijarAlmacenCredenciales(
      app, tarvo::credenciales::almacenEnMemoria(tarvo::credenciales::almacenArchivo(dir / "c.json")));
  auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
  if (!db) return tarvo::bench::saltar(state, db.error().mensaje.c_str());
  app.fijarDb(*db);
  (void)(*db)->ejecutar("UPDATE Configuracion_Local SET sede_id = 'sede-1', empresa_id = 'emp-1'");
  if (!tarvo::SetMasterKey(app, "token-de-prueba")) return tarvo::bench::saltar(state, "no se guardó la credencial");
  for (auto _ : state) {
    auto c = tarvo::GetConfig(app);
    if (!c) return state.SkipWithError(c.error().mensaje.c_str());
    // Handing the key's address to DoNotOptimize keeps the compiler from dropping a result nobody
    // uses.
    benchmark::DoNotOptimize(c->master_key);
  }
}
BENCHMARK(BM_GetConfigTerminalVinculada)->Unit(benchmark::kMicrosecond);

}  // namespace
