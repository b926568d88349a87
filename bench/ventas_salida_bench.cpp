// Sale rows through the outbox worker to the cloud stand-in (the sale
// function and one payment PATCH each), beside a bare sender written apart:
// its own statements on the same file and the same requests with the same
// bodies from bare libcurl to the same stand-in, in the same run. One round
// of 50, and a backlog of 10,000 drained under the worker's pause rule, with
// the process's CPU per sale beside each and the stand-in's cost per sale in
// its first and tenth thousand.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/curl_crudo.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/destino.h"
#include "platform/credenciales/credenciales.h"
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

// What a bare libcurl sender puts on the wire for sale `i`, on one handle
// that keeps its connection: the function call with the sale's document and
// the key, then the PATCH of the payment that carries a reference.
class EmisorCrudo {
 public:
  explicit EmisorCrudo(const tarvo::nube_local::NubeLocal& n) : base_(n.url()), clave_(n.clave()) {
    cab_ = curl_slist_append(cab_, ("apikey: " + clave_).c_str());
    cab_ = curl_slist_append(cab_, ("Authorization: Bearer " + clave_).c_str());
    cab_ = curl_slist_append(cab_, "Content-Type: application/json");
    curl_easy_setopt(c_.h, CURLOPT_HTTPHEADER, cab_);
    curl_easy_setopt(c_.h, CURLOPT_WRITEFUNCTION, &tarvo::bench::guardar);
    curl_easy_setopt(c_.h, CURLOPT_WRITEDATA, &respuesta_);
  }
  ~EmisorCrudo() { curl_slist_free_all(cab_); }

  // The row's document as the outbox holds it.
  bool enviar(const std::string& documento) {
    const auto doc = nlohmann::json::parse(documento, nullptr, false);
    if (!doc.is_object()) return false;
    // {"p_payload": the document with the key as its last member}
    std::string cuerpo = R"({"p_payload":)";
    cuerpo.append(documento, 0, documento.rfind('}'));
    cuerpo += R"(,"master_key":")" + clave_ + "\"}}";
    if (pedir("POST", base_ + "/rest/v1/rpc/upsert_venta_pos", cuerpo) != 200) return false;
    for (const auto& p : doc["pagos"]) {
      if (!p.contains("referencia")) continue;
      const nlohmann::json parche{{"referencia", p["referencia"]},
                                  {"cuenta_receptora_alias", p["cuenta_receptora_alias"]},
                                  {"verificado", true}};
      if (pedir("PATCH", base_ + "/rest/v1/ventas_pagos?id_pos=eq." + p["id_pos"].get<std::string>(), parche.dump()) == 0)
        return false;
    }
    return true;
  }

 private:
  long pedir(const char* metodo, const std::string& url, const std::string& cuerpo) {
    respuesta_.clear();
    curl_easy_setopt(c_.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c_.h, CURLOPT_CUSTOMREQUEST, metodo);
    curl_easy_setopt(c_.h, CURLOPT_POSTFIELDS, cuerpo.data());
    curl_easy_setopt(c_.h, CURLOPT_POSTFIELDSIZE, static_cast<long>(cuerpo.size()));
    long estado = 0;
    if (curl_easy_perform(c_.h) == CURLE_OK) curl_easy_getinfo(c_.h, CURLINFO_RESPONSE_CODE, &estado);
    return estado;
  }

  tarvo::bench::Curl c_;
  curl_slist* cab_ = nullptr;
  std::string base_, clave_, respuesta_;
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

// The bare sender of a till's outbox: its own statements on the file (the
// oldest due rows, their removal in one commit) and the bare libcurl
// client above.
class RemitenteCrudo {
 public:
  RemitenteCrudo(const std::string& ruta, const tarvo::nube_local::NubeLocal& n) : emisor_(n) {
    if (!k_.abrir(ruta)) return;
    // Through the partial index that holds the order: without statistics
    // the planner takes the one on (estado, proximo_intento) and sorts every
    // pending row, a cost that shrinks with the backlog.
    lote_ = k_.preparar(
        "SELECT id, payload_json FROM Sync_Outbox INDEXED BY idx_outbox_orden WHERE estado = 'pendiente' "
        "ORDER BY creado_en LIMIT ?");
    borrar_ = k_.preparar("DELETE FROM Sync_Outbox WHERE id = ?");
    quedan_ = k_.preparar("SELECT EXISTS (SELECT 1 FROM Sync_Outbox WHERE estado = 'pendiente')");
    empezar_ = k_.preparar("BEGIN IMMEDIATE");
    confirmar_ = k_.preparar("COMMIT");
  }
  bool listo() const { return lote_ && borrar_ && quedan_ && empezar_ && confirmar_; }

  // One batch sent, its accepted rows removed; true when it was a whole
  // batch and every row was accepted.
  bool ronda() {
    std::vector<std::pair<std::string, std::string>> filas;
    sqlite3_bind_int(lote_, 1, kRonda);
    while (sqlite3_step(lote_) == SQLITE_ROW)
      filas.emplace_back(tarvo::bench::columna(lote_, 0), tarvo::bench::columna(lote_, 1));
    sqlite3_reset(lote_);
    std::vector<std::string> aceptadas;
    for (const auto& [id, documento] : filas)
      if (emisor_.enviar(documento)) aceptadas.push_back(id);
    tarvo::bench::paso(empezar_);
    for (const auto& id : aceptadas) {
      tarvo::bench::texto(borrar_, 1, id);
      tarvo::bench::paso(borrar_);
    }
    tarvo::bench::paso(confirmar_);
    return filas.size() == static_cast<std::size_t>(kRonda) && aceptadas.size() == filas.size();
  }

  bool vacia() {
    const bool hay = sqlite3_step(quedan_) == SQLITE_ROW && sqlite3_column_int(quedan_, 0) != 0;
    sqlite3_reset(quedan_);
    return !hay;
  }

 private:
  tarvo::bench::Crudo k_;
  EmisorCrudo emisor_;
  sqlite3_stmt *lote_ = nullptr, *borrar_ = nullptr, *quedan_ = nullptr, *empezar_ = nullptr, *confirmar_ = nullptr;
};

// The same 50 sales' requests alone, from the bare client.
void BM_RefRondaVentasCurl(benchmark::State& state) {
  Nube n;
  if (!n.lista) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  EmisorCrudo e(n.nube);
  std::vector<std::string> documentos;
  for (long i = 0; i < kRonda; ++i) documentos.push_back(documento(i).dump());
  for (auto _ : state) {
    state.PauseTiming();
    n.nube.limpiarSolicitudes();
    state.ResumeTiming();
    for (const auto& d : documentos)
      if (!e.enviar(d)) return state.SkipWithError("la nube local negó el envío");
  }
  state.SetItemsProcessed(state.iterations() * kRonda);
}
BENCHMARK(BM_RefRondaVentasCurl)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The round's whole floor: the bare sender's round over the same 50 rows.
void BM_RefRondaVentasCurlYCApi(benchmark::State& state) {
  Nube n;
  CajaVentas caja;
  if (!n.lista || !caja.db) return tarvo::bench::saltar(state, "no se pudo preparar la caja o la nube local");
  RemitenteCrudo r(caja.ruta, n.nube);
  if (!r.listo()) return tarvo::bench::saltar(state, "no se pudo abrir la cola");
  for (auto _ : state) {
    state.PauseTiming();
    caja.encolar(0, kRonda);
    n.nube.limpiarSolicitudes();
    state.ResumeTiming();
    if (!r.ronda()) return state.SkipWithError("la nube local negó un envío");
  }
  state.SetItemsProcessed(state.iterations() * kRonda);
}
BENCHMARK(BM_RefRondaVentasCurlYCApi)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The worker's pause after a round that was not a whole, clean batch.
constexpr auto kPausa = std::chrono::seconds(10);

// The process's CPU (every thread: the sender's and the stand-in's), in µs.
double cpuProceso() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// 10,000 queued sales drained by the worker's own loop, from its first
// round to the empty outbox: rows per second. A round that sent a whole
// batch goes on at once; any other waits the pause, as on the till (its
// start-up pause aside). The worker stops at the first pause that finds the
// outbox empty, as the bare sender stops at its first empty look.
void BM_DrenajeVentasNubeLocal(benchmark::State& state) {
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto n = std::make_unique<Nube>();
    auto caja = std::make_unique<CajaVentas>();
    if (!n->lista || !caja->db) return state.SkipWithError("no se pudo preparar la caja o la nube local");
    caja->encolar(0, kDrenaje);
    RemitenteCrudo mirada(caja->ruta, n->nube);
    auto a = ajustes();
    a.pausa = kPausa;
    a.pausar = [&mirada, primera = true](std::chrono::steady_clock::duration d) mutable {
      if (std::exchange(primera, false)) return false;
      if (mirada.vacia()) return true;
      std::this_thread::sleep_for(d);
      return false;
    };
    tarvo::sync::salida::TrabajadorSalida t(caja->app, tarvo::nube::destinoNube(n->nube.url(), n->nube.clave()), a);
    const double antes = cpuProceso();
    state.ResumeTiming();
    std::thread hilo([&] { t.correr(); });
    hilo.join();
    state.PauseTiming();
    cpu += cpuProceso() - antes;
    const bool completa = n->nube.filas("ventas_facturas").size() == static_cast<std::size_t>(kDrenaje);
    caja.reset();
    n.reset();
    state.ResumeTiming();
    if (!completa) return state.SkipWithError("la nube no recibió las 10.000 ventas");
  }
  state.SetItemsProcessed(state.iterations() * kDrenaje);
  state.counters["us_cpu_venta"] = cpu / (state.iterations() * kDrenaje);
}
BENCHMARK(BM_DrenajeVentasNubeLocal)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The same backlog through the bare sender under the same rule.
void BM_RefDrenajeVentasCurl(benchmark::State& state) {
  // µs per sale in the fastest round of that thousand: a loaded machine only
  // ever adds to a round, a look-up that scans a table adds to every one.
  std::vector<double> primero, decimo;
  // The process's CPU (the stand-in's and the sender's) over the tenth
  // thousand's rounds against the first's: what a loaded machine's waits
  // leave out.
  std::vector<double> cpuDecimoSobrePrimero;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto n = std::make_unique<Nube>();
    auto caja = std::make_unique<CajaVentas>();
    if (!n->lista || !caja->db) return state.SkipWithError("no se pudo preparar la caja o la nube local");
    caja->encolar(0, kDrenaje);
    auto r = std::make_unique<RemitenteCrudo>(caja->ruta, n->nube);
    if (!r->listo()) return state.SkipWithError("no se pudo abrir la cola");
    // Each round's time, to weigh the stand-in's first thousand sales
    // against its tenth.
    std::vector<double> rondas, cpuRondas;
    const double antes = cpuProceso();
    state.ResumeTiming();
    while (!r->vacia()) {
      const auto inicio = std::chrono::steady_clock::now();
      const double cpuInicio = cpuProceso();
      const bool seguida = r->ronda();
      cpuRondas.push_back(cpuProceso() - cpuInicio);
      rondas.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count());
      if (!seguida && !r->vacia()) std::this_thread::sleep_for(kPausa);
    }
    state.PauseTiming();
    cpu += cpuProceso() - antes;
    const std::size_t porMillar = 1000 / kRonda;
    if (rondas.size() >= 10 * porMillar) {
      primero.push_back(*std::min_element(rondas.begin(), rondas.begin() + porMillar) / kRonda);
      decimo.push_back(*std::min_element(rondas.begin() + 9 * porMillar, rondas.begin() + 10 * porMillar) / kRonda);
      const double cpuPrimero = std::accumulate(cpuRondas.begin(), cpuRondas.begin() + porMillar, 0.0);
      const double cpuDecimo =
          std::accumulate(cpuRondas.begin() + 9 * porMillar, cpuRondas.begin() + 10 * porMillar, 0.0);
      if (cpuPrimero > 0) cpuDecimoSobrePrimero.push_back(cpuDecimo / cpuPrimero);
    }
    const bool completa = n->nube.filas("ventas_facturas").size() == static_cast<std::size_t>(kDrenaje);
    r.reset();
    caja.reset();
    n.reset();
    state.ResumeTiming();
    if (!completa) return state.SkipWithError("la nube no recibió las 10.000 ventas");
  }
  state.SetItemsProcessed(state.iterations() * kDrenaje);
  const double p = mediana(primero), d = mediana(decimo);
  state.counters["us_venta_millar_1"] = p;
  state.counters["us_venta_millar_10"] = d;
  state.counters["millar_10_sobre_1"] = p > 0 ? d / p : 0;
  state.counters["cpu_millar_10_sobre_1"] = mediana(cpuDecimoSobrePrimero);
  state.counters["us_cpu_venta"] = cpu / (state.iterations() * kDrenaje);
}
BENCHMARK(BM_RefDrenajeVentasCurl)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
