// The inward worker's cycles over a large company (bench/empresa_grande.h):
// the everyday one, an incremental pull with nothing changed in the cloud,
// and a complete one, both through the bound operations. The floor of the
// everyday cycle is hashing the 50 PINs again, which the bcrypt reference
// of the pull's benchmark (BM_RefBcryptEnHilos) measures in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/empresa_grande.h"
#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "sync/bajada/conductor.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using namespace tarvo::bench;

// A till on the company's branch with the session stored, pulled once.
struct CajaConectada : Caja {
  CajaConectada() {
    lista = lista && tarvo::SetMasterKey(app, nube().token).has_value();
    auto r =
        lista ? tarvo::sync::bajada::SincronizarDesdeNubeCompleto(app) : tarvo::Resultado<std::string>(std::string());
    lista = r && r->starts_with("50000 productos");
  }
};

// One for every repetition: each would otherwise pay a first pull of its own.
CajaConectada& caja() {
  static auto c = std::make_unique<CajaConectada>();
  return *c;
}

void ciclo(benchmark::State& state, bool completa, const char* comienzo) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  if (!caja().lista) return tarvo::bench::saltar(state, "la primera bajada falló");
  for (auto _ : state) {
    auto r = completa ? tarvo::sync::bajada::SincronizarDesdeNubeCompleto(caja().app)
                      : tarvo::sync::bajada::SincronizarDesdeNube(caja().app);
    if (!r || !r->starts_with(comienzo)) return state.SkipWithError(r ? r->c_str() : r.error().mensaje.c_str());
  }
}

// Nothing changed: no product or customer comes down, the 50 PINs are hashed again.
void BM_CicloTrabajadorSinCambios(benchmark::State& state) { ciclo(state, false, "0 productos, 40 categorias, 0 clientes"); }
void BM_CicloCompletoConductor(benchmark::State& state) { ciclo(state, true, "50000 productos"); }

BENCHMARK(BM_CicloTrabajadorSinCambios)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CicloCompletoConductor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
