#pragma once
// A benchmark that cannot run says why. Before its timing loop it must run
// the loop once to do so: a repetition that skips outside it reports other
// iterations than its siblings, and Google Benchmark's statistics then abort
// the whole run. The reason also goes to stderr, which the aggregates hide.
#include <benchmark/benchmark.h>

#include <cstdio>

namespace tarvo::bench {

// Only before the loop `for (auto _ : state)` has started.
inline void saltar(benchmark::State& state, const char* motivo) {
  std::fprintf(stderr, "omitido: %s\n", motivo);
  for (auto _ : state) {
    state.SkipWithError(motivo);
    break;
  }
}

}  // namespace tarvo::bench
