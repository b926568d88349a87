// The ESC/POS kitchen ticket of 30 lines with coordination lines, built
// whole (rules, outside text made harmless, upper-casing, encoding, QR),
// beside the bare reference: the same 30 lines' text formatted and copied
// as it is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "printing/comandas/comanda_escpos.h"
#include "printing/escpos/comandos.h"

namespace {

// Both benchmarks take their lines from this one generator, so the real ticket and the reference
// work on equal text: quantities cycle 1, 2, 3, and of 30 lines the 8 whose index divides by four
// carry a two-line note. The first benchmark fills its input once and times only the building of
// the ticket; the second joins formatted lines between the start and end codes by hand.
std::vector<tarvo::pos::ItemCarrito> lineasCocina(int n) {
  std::vector<tarvo::pos::ItemCarrito> r;
  for (int i = 0; i < n; ++i) {
    tarvo::pos::ItemCarrito it;
    it.nombre = "Pabellón criollo con plátano " + std::to_string(i);
    it.cantidad = 1 + i % 3;
    it.precio_unitario = 12.5;
    it.comentario = i % 4 == 0 ? "sin cebolla\nbien cocido" : "";
    r.push_back(std::move(it));
  }
  return r;
}

void BM_ComandaEscPos30LineasConCoordinacion(benchmark::State& state) {
  tarvo::EntradaComanda e;
  e.estacion = "Cocina";
  e.ordenId = "7f3a2b10-0c1d-4e5f-8a9b-112233445566";
  e.items = lineasCocina(30);
  // The temporary vector lives until the loop ends, so its items can be moved out instead of
  // copied.
  for (auto& it : lineasCocina(8)) e.coordinacion.push_back({std::move(it), "Barra"});
  e.mesa = "Terraza 4";
  e.mesero = "Ana";
  e.ronda = 2;
  tarvo::ConfigLocal cfg;
  cfg.zona_horaria = "America/Caracas";
  cfg.modo_operacion = "restaurante";
  tarvo::PrinterConfig pc;
  tarvo::EstacionImpresion estacion;
  estacion.Nombre = "Cocina";
  // Read once, before the timing, so that every round builds the ticket for the same second.
  const auto ahora = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  for (auto _ : state) {
    auto b = tarvo::ticketComandaEscPos(e, cfg, pc, estacion, ahora, std::nullopt);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_ComandaEscPos30LineasConCoordinacion)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_ReferenciaComanda30LineasCopiadas(benchmark::State& state) {
  const auto items = lineasCocina(30);
  const auto coordinacion = lineasCocina(8);
  for (auto _ : state) {
    std::string b(tarvo::escpos::kInicializar);
    for (const auto& it : items) {
      // snprintf cuts whatever passes 95 bytes, and the line break with it; the longest line here
      // takes about 40.
      char linea[96];
      std::snprintf(linea, sizeof linea, "%gX  %s\n", it.cantidad, it.nombre.c_str());
      b += linea;
      if (!it.comentario.empty()) b += "    >> " + it.comentario + "\n";
    }
    for (const auto& it : coordinacion) {
      char linea[96];
      std::snprintf(linea, sizeof linea, " - %gX %s [Barra]\n", it.cantidad, it.nombre.c_str());
      b += linea;
    }
    b += tarvo::escpos::kFinTicket;
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_ReferenciaComanda30LineasCopiadas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
