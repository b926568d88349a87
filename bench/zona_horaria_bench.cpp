// Reading and rendering one stored stamp in the company zone: reports do it
// for every row.
#include <benchmark/benchmark.h>

#include "core/zona_horaria/marcas_tiempo.h"

namespace {

void BM_NormalizarMarca(benchmark::State& state, const char* marca, const char* zona) {
  for (auto _ : state) {
    auto s = tarvo::normalizarTimestampEmpresa(marca, zona);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK_CAPTURE(BM_NormalizarMarca, sqlite_utc_caracas, "2026-12-14 13:38:18", "America/Caracas")
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_NormalizarMarca, rfc3339_madrid, "2026-07-14T09:38:18.123-04:00", "Europe/Madrid")
    ->Repetitions(5)->ReportAggregatesOnly(true);
// The fixed table: the database lookup fails first.
BENCHMARK_CAPTURE(BM_NormalizarMarca, tabla_fija, "2026-12-14 13:38:18", "america/caracas")
    ->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MarcaEnRango(benchmark::State& state) {
  for (auto _ : state) {
    bool r = tarvo::timestampEnRangoEmpresa("2026-12-15T02:30:00Z", "2026-12-01", "2026-12-31", "America/Caracas");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MarcaEnRango)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
