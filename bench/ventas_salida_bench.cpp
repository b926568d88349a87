// Sale rows through the outbox worker to the cloud stand-in (the sale
// function and one payment PATCH each), beside the same requests with the
// same bodies from a bare HTTP client to the same stand-in, in the same run:
// one round of 50, and a drain of 10,000 with the rounds back to back.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/destino.h"
#include "platform/credenciales/credenciales.h"
#include "platform/http/cliente.h"
#include "sync/salida/trabajador.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_ventas.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRonda = 50;
constexpr long kDrenaje = 10000;

// A counter sale as the till queues it: two lines, two payments, the second
// with a reference to patch afterwards.
nlohmann::ordered_json documento(long i) {
  const std::string id = "venta-" + std::to_string(i);
  return nlohmann::ordered_json::parse(
      R"({"detalles":[{"cantidad":2,"id_pos":")" + id + R"(-d1","precio_unitario":4.5,"producto_id_pos":"p1","total":9},)"
      R"({"cantidad":1,"id_pos":")" + id + R"(-d2","precio_unitario":2.5,"producto_id_pos":"p2","total":2.5}],)"
      R"("factura":{"fecha":"2026-06-01T12:00:00Z","id_pos":")" + id + R"(","numero_factura":")" + id +
      R"(","sede_id":"s1","total":11.5},"pagos":[{"id_pos":")" + id + R"(-g1","monto":5,"tipo_pago":"Efectivo"},)"
      R"({"cuenta_receptora_alias":"Mercantil","id_pos":")" + id + R"(-g2","monto":6.5,"referencia":"R)" +
      std::to_string(i) + R"(","tipo_pago":"Pago Móvil","verificado":true}]})");
}

struct Nube {
  tarvo::nube_local::NubeLocal nube;
  bool lista = false;
  Nube() {
    lista = nube.iniciar().has_value();
    nube.insertar("sedes", nlohmann::json{{"id", "s1"}, {"empresa_id", "e1"}});
    nube.crearTabla("ventas_pagos");
    tarvo::nube_local::registrarRpcVentas(nube);
  }
};

// A till whose outbox gets sale rows `desde`.. `desde + n - 1`.
struct CajaVentas {
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta = dir / "tarvo_pos.db";
  std::shared_ptr<tarvo::bd::Pool> db;
  tarvo::App app{nullptr, nullptr};

  CajaVentas() {
    auto p = tarvo::bd::InitDB(ruta);
    if (!p) return;
    db = *p;
    app.fijarDb(db);
    tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(dir / "cred.json"));
  }
  void encolar(long desde, long n) {
    tarvo::bench::Crudo c;
    if (!c.abrir(ruta)) return;
    auto* s = c.preparar(
        "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, creado_en) VALUES (?, 'ventas_facturas', "
        "'UPSERT', ?, ?)");
    sqlite3_exec(c.c, "BEGIN", nullptr, nullptr, nullptr);
    for (long i = desde; i < desde + n; ++i) {
      tarvo::bench::texto(s, 1, "fila-" + std::to_string(i));
      tarvo::bench::texto(s, 2, documento(i).dump());
      tarvo::bench::texto(s, 3, "2026-06-01T00:00:00Z");
      tarvo::bench::paso(s);
    }
    sqlite3_exec(c.c, "COMMIT", nullptr, nullptr, nullptr);
  }
};

tarvo::sync::salida::AjustesTrabajador ajustes() {
  tarvo::sync::salida::AjustesTrabajador a;
  a.reloj = [] { return std::chrono::sys_days{std::chrono::year{2026} / 6 / 2}; };
  return a;
}

// What the bare sender puts on the wire for sale `i`: the function call and
// the PATCH of the referenced payment, the same bodies the worker sends.
struct EmisorCrudo {
  tarvo::http::Cliente cliente{30s};
  tarvo::http::Cabeceras cab;
  std::string base;
  explicit EmisorCrudo(const tarvo::nube_local::NubeLocal& n)
      : cab{{"apikey", n.clave()}, {"Authorization", "Bearer " + n.clave()}, {"Content-Type", "application/json"}},
        base(n.url()) {}
  bool enviar(long i, const std::string& clave) {
    auto doc = documento(i);
    doc["master_key"] = clave;
    auto r = cliente.enviar({"POST", base + "/rest/v1/rpc/upsert_venta_pos", cab,
                             nlohmann::ordered_json{{"p_payload", doc}}.dump()});
    if (!r || !r->exito()) return false;
    const auto& p = doc["pagos"][1];
    nlohmann::ordered_json parche{{"referencia", p["referencia"]},
                                  {"cuenta_receptora_alias", p["cuenta_receptora_alias"]},
                                  {"verificado", true}};
    auto q = cliente.enviar({"PATCH",
                             base + "/rest/v1/ventas_pagos?id_pos=eq." +
                                 tarvo::nube::escaparConsultaFormulario(p["id_pos"].get<std::string>()),
                             cab, parche.dump()});
    return q.has_value();
  }
};

// One worker round of 50 sale rows: the same 50 orders each time, so every
// round after the first is the cloud's repeat path, as for the bare sender.
void BM_RondaVentasNubeLocal(benchmark::State& state) {
  Nube n;
  CajaVentas caja;
  if (!n.lista || !caja.db) return tarvo::bench::saltar(state, "no se pudo preparar la caja o la nube local");
  tarvo::sync::salida::TrabajadorSalida t(caja.app, tarvo::nube::destinoNube(n.nube.url(), n.nube.clave()), ajustes());
  for (auto _ : state) {
    state.PauseTiming();
    caja.encolar(0, kRonda);
    n.nube.limpiarSolicitudes();
    state.ResumeTiming();
    t.ronda(*caja.db);
  }
  state.SetItemsProcessed(state.iterations() * kRonda);
}
BENCHMARK(BM_RondaVentasNubeLocal)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RefRondaVentasClienteHttp(benchmark::State& state) {
  Nube n;
  if (!n.lista) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  EmisorCrudo e(n.nube);
  for (auto _ : state) {
    state.PauseTiming();
    n.nube.limpiarSolicitudes();
    state.ResumeTiming();
    for (long i = 0; i < kRonda; ++i)
      if (!e.enviar(i, n.nube.clave())) return state.SkipWithError("la nube local negó el envío");
  }
  state.SetItemsProcessed(state.iterations() * kRonda);
}
BENCHMARK(BM_RefRondaVentasClienteHttp)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The round's whole floor: the same requests from the bare client, each
// sale after its row's bare read and followed by its bare delete, as the
// round commits a sent row's removal before it moves on.
void BM_RefRondaVentasClienteHttpYCApi(benchmark::State& state) {
  Nube n;
  CajaVentas caja;
  if (!n.lista || !caja.db) return tarvo::bench::saltar(state, "no se pudo preparar la caja o la nube local");
  tarvo::bench::Crudo c;
  if (!c.abrir(caja.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir");
  auto* leer = c.preparar("SELECT id, entidad, operacion, payload_json, COALESCE(intentos, 0) FROM Sync_Outbox WHERE id = ?");
  auto* borrar = c.preparar("DELETE FROM Sync_Outbox WHERE id = ?");
  EmisorCrudo e(n.nube);
  for (auto _ : state) {
    state.PauseTiming();
    caja.encolar(0, kRonda);
    n.nube.limpiarSolicitudes();
    state.ResumeTiming();
    for (long i = 0; i < kRonda; ++i) {
      const std::string id = "fila-" + std::to_string(i);
      tarvo::bench::texto(leer, 1, id);
      while (sqlite3_step(leer) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(leer, 3));
      sqlite3_reset(leer);
      if (!e.enviar(i, n.nube.clave())) return state.SkipWithError("la nube local negó el envío");
      tarvo::bench::texto(borrar, 1, id);
      tarvo::bench::paso(borrar);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRonda);
}
BENCHMARK(BM_RefRondaVentasClienteHttpYCApi)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 10,000 sale rows drained with no pause between rounds: rows per second.
void BM_DrenajeVentasNubeLocal(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Nube n;
    CajaVentas caja;
    if (!n.lista || !caja.db) return state.SkipWithError("no se pudo preparar la caja o la nube local");
    caja.encolar(0, kDrenaje);
    tarvo::sync::salida::TrabajadorSalida t(caja.app, tarvo::nube::destinoNube(n.nube.url(), n.nube.clave()),
                                            ajustes());
    state.ResumeTiming();
    for (long r = 0; r < kDrenaje / kRonda; ++r) t.ronda(*caja.db);
    state.PauseTiming();
    if (n.nube.filas("ventas_facturas").size() != static_cast<std::size_t>(kDrenaje))
      return state.SkipWithError("la cola no se vació");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDrenaje);
}
BENCHMARK(BM_DrenajeVentasNubeLocal)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefDrenajeVentasClienteHttp(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Nube n;
    if (!n.lista) return state.SkipWithError("no se pudo iniciar la nube local");
    EmisorCrudo e(n.nube);
    state.ResumeTiming();
    for (long i = 0; i < kDrenaje; ++i)
      if (!e.enviar(i, n.nube.clave())) return state.SkipWithError("la nube local negó el envío");
  }
  state.SetItemsProcessed(state.iterations() * kDrenaje);
}
BENCHMARK(BM_RefDrenajeVentasClienteHttp)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
