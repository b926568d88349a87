// A drawn kitchen ticket whose table, waiter, dish and note come from
// outside at 100,000 characters each, beside an ordinary ticket of the same
// lines: the time of each, and the peak memory the drawing adds (the
// process's peak resident size, reset before each ticket) as "pico_MB".
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bench/cola_pdf.h"
#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "printing/cola_app.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/configuracion/printer_config.h"

namespace {

// kB of "VmRSS" or "VmHWM" in /proc/self/status.
long kilobytes(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linea;
  const std::string prefijo = std::string(campo) + ":";
  while (std::getline(f, linea))
    if (linea.starts_with(prefijo)) return std::stol(linea.substr(prefijo.size()));
  return -1;
}

// The peak back to the current size (Linux's clear_refs, value 5).
bool reiniciarPico() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  return static_cast<bool>(f.flush());
}

std::vector<tarvo::pos::ItemCarrito> lineas(const std::string& nombre, const std::string& nota) {
  std::vector<tarvo::pos::ItemCarrito> r;
  for (int i = 0; i < 6; ++i) {
    tarvo::pos::ItemCarrito it;
    it.nombre = i == 0 ? nombre : fmt::format("Arepa de queso {}", i);
    it.cantidad = 1 + i % 3;
    it.comentario = i == 0 ? nota : "";
    r.push_back(std::move(it));
  }
  return r;
}

void comanda(benchmark::State& state, const std::string& mesa, const std::string& mesero,
             const std::vector<tarvo::pos::ItemCarrito>& items) {
  tarvo::bench::ColaPdf cola;
  tarvo::App app(nullptr, nullptr);
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  tarvo::ConfigLocal cfg;
  cfg.zona_horaria = "America/Caracas";
  cfg.modo_operacion = "restaurante";
  tarvo::PrinterConfig pc;
  long pico = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool medible = reiniciarPico();
    const long antes = kilobytes("VmRSS");
    state.ResumeTiming();
    auto r = tarvo::ImprimirComandaGDI(app, "caja", cfg, pc, "7f3a2b10-0c1d-4e5f", items, mesa, mesero, 1);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    state.PauseTiming();
    if (medible && antes > 0) pico = std::max(pico, kilobytes("VmHWM") - antes);
    state.ResumeTiming();
  }
  state.counters["pico_MB"] = static_cast<double>(pico) / 1024.0;
}

void BM_ComandaDibujadaOrdinaria(benchmark::State& state) {
  comanda(state, "Terraza 4", "Ana", lineas("Pabellón criollo", "sin cebolla"));
}
BENCHMARK(BM_ComandaDibujadaOrdinaria)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ComandaDibujadaTextosDe100000(benchmark::State& state) {
  const std::string largo(100000, 'M');
  comanda(state, largo, largo, lineas(largo, largo));
}
BENCHMARK(BM_ComandaDibujadaTextosDe100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
