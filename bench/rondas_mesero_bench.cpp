// 500 waiters' rounds of 3 lines for 500 tables through the whole intake
// against the stand-in on loopback (the fetch, the filing, the round
// handler, each round's kitchen ticket, the acknowledgement), beside the
// same 100 rounds saved at the till through its own open-account save with
// the same tickets. The kitchen and the live copy record on both sides, so
// what is compared is the handling. And one round's way from its filing in
// the cloud to its kitchen ticket when the page's wake-up calls the intake.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/nube_entorno.h"
#include "core/base_datos/pool.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "pos/servicios_pos.h"
#include "tools/nube_local/rpc_meseros.h"
#include "waiter/enlace/interruptor.h"
#include "waiter/recepcion/intake.h"
#include "waiter/subsistema.h"

namespace {

constexpr int kRondas = 500;
constexpr const char* kCodigo = "MESA-AB23";

struct Rondas : tarvo::bench::EntornoNube {
  std::atomic<int> tickets{0};
  int lote = 0;

  bool abrir() {
    if (!EntornoNube::abrir()) return false;
    tarvo::nube_local::registrarRpcMeseros(nube);
    nube.insertar("sedes", nlohmann::json{{"id", "S1"}, {"codigo_terminal", kCodigo}});
    tarvo::subsistemaWaiter().iniciar(app, app.tareas());
    auto& s = tarvo::pos::serviciosPos(app);
    s.sincronizarCuentaAbiertaEnVivo = [](tarvo::App&, const std::string&) {};
    tarvo::orders::impresionComanda(app).imprimir =
        [this](tarvo::App&, const std::string&, const std::vector<tarvo::pos::ItemCarrito>&, const std::string&,
               const std::string&, const tarvo::orders::OpcionesComanda&) -> tarvo::Resultado<void> {
      ++tickets;
      return {};
    };
    auto& db = *app.db();
    bool ok = db.ejecutar("UPDATE Configuracion_Local SET codigo_terminal = ?, modulo_mesero_activo = 1 WHERE id = 1",
                          {std::string(kCodigo)})
                  .has_value();
    for (int i = 0; i < 3; ++i)
      ok &= db.ejecutar("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES (?, ?, ?, 1)",
                        {fmt::format("p{}", i), fmt::format("Producto {}", i), 2.5 + i})
                .has_value();
    return ok;
  }

  static nlohmann::json items() {
    nlohmann::json v = nlohmann::json::array();
    for (int i = 0; i < 3; ++i)
      v.push_back({{"producto_id", fmt::format("p{}", i)}, {"nombre", fmt::format("Producto {}", i)},
                   {"cantidad", 1}, {"precio_unitario", 2.5 + i}});
    return v;
  }

  // No account open, nothing pending; every earlier task done.
  bool reponer() {
    while (!app.tareas().enCurso().empty()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    tickets = 0;
    // The cloud keeps only what is still to come, so every batch costs it the same.
    nube.editar({"comandas_mesero"}, [](std::vector<std::vector<nlohmann::json>*>& t) { t[0]->clear(); });
    nube.limpiarSolicitudes();
    auto& db = *app.db();
    return db.ejecutar("DELETE FROM Detalles_Pedido").has_value() && db.ejecutar("DELETE FROM Pedidos").has_value() &&
           db.ejecutar("DELETE FROM Trabajos_Cocina").has_value() && db.ejecutar("DELETE FROM Sync_Outbox").has_value() &&
           db.ejecutar("DELETE FROM Comandas_Externas").has_value();
  }

  // Ten in the morning and `s` seconds.
  static std::string marca(int s) {
    return fmt::format("2026-03-05T{:02}:{:02}:{:02}+00:00", 10 + s / 3600, s / 60 % 60, s % 60);
  }

  // `n` rounds for tables 1..n left in the cloud, ids new each batch.
  void enNube(int n) {
    ++lote;
    for (int i = 0; i < n; ++i)
      nube.insertar("comandas_mesero",
                    nlohmann::json{{"id", fmt::format("r{}-{:03}", lote, i)}, {"sede_id", "S1"}, {"tipo", "comanda"},
                                   {"estado", "pendiente"}, {"mesa_identificador", fmt::format("Mesa {}", i + 1)},
                                   {"mesero_id", "m1"}, {"mesero_nombre", "Luis"}, {"items", items()},
                                   {"created_at", marca(lote % 10 * 600 + i)}});
  }

  // Within a minute.
  bool esperarTickets(int n) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (tickets < n && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    return tickets >= n;
  }
};

void BM_RondasMeseroQuinientasMesas(benchmark::State& state) {
  Rondas e;
  if (!e.abrir()) return state.SkipWithError("no se pudo preparar el entorno");
  for (auto _ : state) {
    state.PauseTiming();
    const bool listo = e.reponer();
    e.enNube(kRondas);
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer");
    tarvo::waiter::procesarComandasPendientes(e.app);
    if (!e.esperarTickets(kRondas)) return state.SkipWithError("faltan tickets de cocina");
  }
}
BENCHMARK(BM_RondasMeseroQuinientasMesas)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The reference: the till's own save of the same rounds, as the cashier's
// page sends them, each one a new table account.
void BM_RondasMeseroQuinientasMesasEnCaja(benchmark::State& state) {
  Rondas e;
  if (!e.abrir()) return state.SkipWithError("no se pudo preparar el entorno");
  std::vector<tarvo::pos::ItemCarrito> lineas;
  for (const auto& j : Rondas::items()) {
    tarvo::pos::ItemCarrito l;
    l.producto_id = j["producto_id"];
    l.nombre = j["nombre"];
    l.cantidad = j["cantidad"];
    l.precio_unitario = j["precio_unitario"];
    lineas.push_back(std::move(l));
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool listo = e.reponer();
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer");
    for (int i = 0; i < kRondas; ++i) {
      auto r = tarvo::orders::GuardarComandaAbiertaConCopias(e.app, "", "S1", "cajero-1", "",
                                                              fmt::format("Mesa {}", i + 1), "", "", "Luis", lineas,
                                                              10.5, 0, 0);
      if (!r) return state.SkipWithError("la caja no guardó la ronda");
    }
    if (!e.esperarTickets(kRondas)) return state.SkipWithError("faltan tickets de cocina");
  }
}
BENCHMARK(BM_RondasMeseroQuinientasMesasEnCaja)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// From the round's filing in the cloud to its kitchen ticket, with the
// page's wake-up calling the intake at once: within a second.
void BM_RondaMeseroHastaCocinaDespertada(benchmark::State& state) {
  Rondas e;
  if (!e.abrir()) return state.SkipWithError("no se pudo preparar el entorno");
  for (auto _ : state) {
    state.PauseTiming();
    const bool listo = e.reponer();
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer");
    e.enNube(1);
    tarvo::waiter::ProcesarComandasEnVivo(e.app);
    if (!e.esperarTickets(1)) return state.SkipWithError("el ticket no llegó a cocina");
  }
}
BENCHMARK(BM_RondaMeseroHastaCocinaDespertada)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
