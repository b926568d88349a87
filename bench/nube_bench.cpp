// One authenticated cloud read on loopback through the HTTP client, with the
// client (and so its connection) reused between reads.
#include <benchmark/benchmark.h>

#include "bench/saltar.h"
#include "core/nube/lectura.h"
#include "platform/http/cliente.h"
#include "tools/nube_local/nube_local.h"

namespace {

void BM_LecturaAutenticadaNubeLocal(benchmark::State& state) {
  tarvo::nube_local::NubeLocal nube;
  if (!nube.iniciar()) {
    tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
    return;
  }
  nube.insertar("productos", tarvo::nube_local::Json{{"id", "p1"}, {"nombre", "Café"}, {"precio", 1.5}});
  std::string token = nube.emitirSesion("u1").access_token;
  const std::string url = nube.url() + "/rest/v1/productos?select=id,nombre,precio&id=eq.p1";
  tarvo::http::Cliente cliente(std::chrono::seconds(5));
  tarvo::nube::LecturaNube lectura{nube.clave(), {}};
  for (auto _ : state) {
    auto r = tarvo::nube::getSupabase(cliente, url, token, lectura);
    if (!r) {
      state.SkipWithError(r.error().mensaje.c_str());
      break;
    }
    benchmark::DoNotOptimize(r->data());
  }
}
BENCHMARK(BM_LecturaAutenticadaNubeLocal)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

// What every cloud test pays for its own stand-in: start, then stop.
void BM_ArranqueNubeLocal(benchmark::State& state) {
  for (auto _ : state) {
    tarvo::nube_local::NubeLocal nube;
    if (!nube.iniciar()) {
      state.SkipWithError("no se pudo iniciar la nube local");
      break;
    }
    nube.detener();
  }
}
BENCHMARK(BM_ArranqueNubeLocal)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
