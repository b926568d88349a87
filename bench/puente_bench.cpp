// One bridge round trip from a keep-alive client on loopback.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "platform/aleatorio.h"
#include "platform/puente/servidor.h"

namespace {

void BM_IdaYVueltaPuente(benchmark::State& state) {
  tarvo::puente::RegistroOperaciones ops;
  ops.agregar("Sumar", [](double a, double b) { return a + b; });
  tarvo::puente::OpcionesServidor o;
  o.puerto = 0;
  o.secreto = tarvo::secretoAleatorioHex(32);
  tarvo::puente::ServidorPuente srv(ops, {}, o);
  auto puerto = srv.iniciar();
  if (!puerto) {
    state.SkipWithError("no se pudo iniciar el puente");
    return;
  }
  httplib::Client cli("127.0.0.1", *puerto);
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  httplib::Headers h{{"X-Tarvo-Secreto", o.secreto}};
  for (auto _ : state) {
    auto r = cli.Post("/api/Sumar", h, "[2, 3.5]", "application/json");
    if (!r || r->status != 200) {
      state.SkipWithError("llamada fallida");
      break;
    }
    benchmark::DoNotOptimize(r->body);
  }
}
BENCHMARK(BM_IdaYVueltaPuente)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
