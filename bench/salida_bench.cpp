// One round of the outbox worker: over a week of backlog, with months of
// sent history kept beside it, and through the cloud stand-in; each beside
// its physical floor in the same run.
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
#include "platform/credenciales/credenciales.h"
#include "platform/http/cliente.h"
#include "sync/salida/cola.h"
#include "sync/salida/despacho.h"
#include "sync/salida/trabajador.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace {

using namespace std::chrono_literals;
using tarvo::bench::Crudo;

// Times rounds of the outbox worker over a SQLite queue, and the same row work done by hand with
// the C API, an HTTP client, or both. Cola creates the queue file and appends numbered rows, Caja
// ties it to an App, and the worker runs against either a replaced sender or the local cloud. Each
// iteration handles kLote rows and has kLote added, so the queue is equally deep at the start of
// every round. The hand-written versions find rows by consecutive number, so their counters must
// advance in step with what Cola inserts.
constexpr int kLote = 50;
// Row number i is dated i seconds after this instant: 100,000 rows cover about 27.8 hours. A fixed
// date keeps the data the same from run to run.
const auto kInicio = std::chrono::sys_days{std::chrono::year{2026} / 6 / 1};

std::string idFila(long i) { return "fila-" + std::to_string(i); }
std::string cuenta(long i) {
  // The JSON is assembled as text without escaping, which holds because the only inserted values
  // are a number and an id made from it.
  return R"({"id":")" + idFila(i) + R"(","sede_id":"s1","numero_documento":"Mesa )" + std::to_string(i) +
         R"(","estado":"ABIERTA","total":18.5,"mesero":"Ana","items":[{"producto_id":"p1","nombre":"Arepa",)"
         R"("cantidad":2,"precio":4.5},{"producto_id":"p2","nombre":"Jugo","cantidad":1,"precio":2.5}]})";
}

// The bare C API's read of one outbox row by its key, and its delete.
constexpr const char* kLeerFila =
    "SELECT id, entidad, operacion, payload_json, COALESCE(intentos, 0) FROM Sync_Outbox WHERE id = ?";
constexpr const char* kBorrarFila = "DELETE FROM Sync_Outbox WHERE id = ?";

// An open-account copy posted by a bare client, as the REST sender posts it.
struct EmisorCuentas {
  tarvo::http::Cliente cliente{30s};
  tarvo::http::Cabeceras cab;
  std::string url;
  explicit EmisorCuentas(const tarvo::nube_local::NubeLocal& nube)
      : cab{{"apikey", nube.clave()},
            {"Authorization", "Bearer " + nube.clave()},
            {"Content-Type", "application/json"},
            {"Prefer", "resolution=merge-duplicates"}},
        url(nube.url() + "/rest/v1/pos_cuentas_abiertas?on_conflict=id") {}
  // True only if a response arrived and it reports success; a failed transport gives false as
  // well.
  bool enviar(const std::string& cuerpo) {
    auto r = cliente.enviar({"POST", url, cab, cuerpo});
    return r && r->exito();
  }
};

// An outbox file: `debidas` due rows (`entidad`), oldest first from
// kInicio, and `enviadas` rows in "enviado" state older still.
struct Cola {
  // Declared first because `ruta` is built from it. Members are destroyed in reverse order, so
  // this object's hold on the pool is released before the folder object goes.
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta = dir / "tarvo_pos.db";
  std::shared_ptr<tarvo::bd::Pool> db;
  // Number of the next due row. It carries on across calls to agregar, so ids do not repeat and
  // dates keep rising.
  long siguiente = 0;
  std::string entidad;

  // InitDB prepares the file through the pool, then a separate bare connection does the bulk
  // inserts. If InitDB fails, `db` stays null and lista() tells the caller.
  Cola(long debidas, long enviadas, std::string ent) : entidad(std::move(ent)) {
    auto p = tarvo::bd::InitDB(ruta);
    if (!p) return;
    db = *p;
    Crudo c;
    if (!c.abrir(ruta)) return;
    auto* s = c.preparar(
        "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado, creado_en) VALUES (?, ?, 'UPSERT', ?, ?, ?)");
    // One transaction around the whole loop means a million history rows cost one commit instead
    // of a million.
    sqlite3_exec(c.c, "BEGIN", nullptr, nullptr, nullptr);
    for (long i = 0; i < enviadas; ++i) {
      tarvo::bench::texto(s, 1, "enviada-" + std::to_string(i));
      tarvo::bench::texto(s, 2, "abono_credito");
      tarvo::bench::texto(s, 3, "{}");
      tarvo::bench::texto(s, 4, "enviado");
      // With 1,000,000 sent rows, the first is dated 1,000,000 seconds before kInicio (about 11.6
      // days) and the last one second before it, so all of them sort ahead of the due rows.
      tarvo::bench::texto(s, 5, tarvo::sync::salida::textoUtc(kInicio - std::chrono::seconds(enviadas - i)));
      tarvo::bench::paso(s);
    }
    sqlite3_exec(c.c, "COMMIT", nullptr, nullptr, nullptr);
    // Must follow the COMMIT: agregar writes through its own connection, and SQLite admits one
    // writer at a time, so an open transaction here would block it.
    agregar(debidas);
  }
  bool lista() const { return db != nullptr; }

  // The next `n` due rows, newer than every row so far.
  void agregar(long n) {
    Crudo c;
    if (!c.abrir(ruta)) return;
    // `estado` is left out, so these rows take the column's default, unlike the history rows,
    // which set it explicitly.
    auto* s = c.preparar(
        "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, creado_en) VALUES (?, ?, 'UPSERT', ?, ?)");
    sqlite3_exec(c.c, "BEGIN", nullptr, nullptr, nullptr);
    for (long k = 0; k < n; ++k, ++siguiente) {
      tarvo::bench::texto(s, 1, idFila(siguiente));
      tarvo::bench::texto(s, 2, entidad);
      // The row id keeps growing but the payload repeats every 50 rows: row 73 is "fila-73" and
      // carries the account "fila-23". Any 50 consecutive rows therefore hold 50 different
      // accounts.
      tarvo::bench::texto(s, 3, cuenta(siguiente % kLote));
      // Row 3,600, for instance, is dated 01:00 UTC on 1 June 2026.
      tarvo::bench::texto(s, 4, tarvo::sync::salida::textoUtc(kInicio + std::chrono::seconds(siguiente)));
      tarvo::bench::paso(s);
    }
    sqlite3_exec(c.c, "COMMIT", nullptr, nullptr, nullptr);
  }
};

// An App bound to the queue's pool, with its credential store in a file inside the queue's folder.
// The benchmarks declare it after the Cola, so it is destroyed while the folder object still
// exists.
struct Caja {
  explicit Caja(Cola& cola) {
    app.fijarDb(cola.db);
    tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(cola.dir / "cred.json"));
  }
  tarvo::App app{nullptr, nullptr};
};

tarvo::sync::salida::AjustesTrabajador ajustes() {
  tarvo::sync::salida::AjustesTrabajador a;
  // The clock stands still 365 days after kInicio, later than the date of every row numbered below
  // 31,536,000, so rows appended during the run are also in its past.
  a.reloj = [] { return kInicio + std::chrono::hours(24 * 365); };
  return a;
}

// One round through a sender that answers at once: the batch read, 50
// dispatches, 50 deletes.
void rondaLocal(benchmark::State& state, long enviadas) {
  Cola cola(state.range(0), enviadas, "pos_cuentas_abiertas");
  if (!cola.lista()) return tarvo::bench::saltar(state, "no se pudo preparar la cola");
  Caja caja(cola);
  // Swaps this App's REST sender for one that reports success without touching the client or the
  // address, which leaves the network out of the measured round. It is set before the worker is
  // built.
  tarvo::sync::salida::emisoresSalida(caja.app).rest =
      [](tarvo::App&, const tarvo::sync::salida::OutboxItem&, const nlohmann::json&, tarvo::http::Cliente&,
         const std::string&, const std::string&, std::string&) -> tarvo::Resultado<void> { return {}; };
  tarvo::sync::salida::TrabajadorSalida t(caja.app, tarvo::nube::destinoNube("http://127.0.0.1:9", "clave"), ajustes());
  for (auto _ : state) {
    t.ronda(*cola.db);
    state.PauseTiming();
    // Refills the backlog off the clock: a round that takes it from 100,000 to 99,950 is followed
    // by 50 new rows, so the next one starts at 100,000 again.
    cola.agregar(kLote);
    state.ResumeTiming();
  }
}

void BM_RondaSalida(benchmark::State& state) { rondaLocal(state, 0); }
// Differs from BM_RondaSalida only in the million sent rows, so the gap between the two figures is
// what the history costs a round.
void BM_RondaSalidaConHistorial(benchmark::State& state) { rondaLocal(state, 1000000); }

// The floor: the same 50 rows read by their key and deleted, bare C API.
void BM_RefRondaSalidaCApi(benchmark::State& state) {
  Cola cola(state.range(0), 0, "pos_cuentas_abiertas");
  if (!cola.lista()) return tarvo::bench::saltar(state, "no se pudo preparar la cola");
  Crudo c;
  if (!c.abrir(cola.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir");
  auto* leer = c.preparar(kLeerFila);
  auto* borrar = c.preparar(kBorrarFila);
  // Lowest row number not yet deleted: the first iteration covers 0 to 49, the second 50 to 99.
  // New rows are appended at the far end, from 100,000 up, so the range always finds rows.
  long primera = 0;
  for (auto _ : state) {
    for (long i = primera; i < primera + kLote; ++i) {
      tarvo::bench::texto(leer, 1, idFila(i));
      while (sqlite3_step(leer) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(leer, 3));
      // A statement that has been stepped must be reset before its parameter can be bound again.
      sqlite3_reset(leer);
    }
    // No transaction is opened, so each delete commits on its own and the loop pays for 50
    // commits.
    for (long i = primera; i < primera + kLote; ++i) {
      tarvo::bench::texto(borrar, 1, idFila(i));
      tarvo::bench::paso(borrar);
    }
    primera += kLote;
    state.PauseTiming();
    cola.agregar(kLote);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_RondaSalida)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RondaSalidaConHistorial)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefRondaSalidaCApi)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 50 open-account copies through the real REST sender to the stand-in.
void BM_RondaSalidaNubeLocal(benchmark::State& state) {
  tarvo::nube_local::NubeLocal nube;
  if (!nube.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  nube.crearTabla("pos_cuentas_abiertas");
  // Starts empty, because every iteration appends its 50 rows before the round. Unlike the local
  // rounds, there is no deep backlog here, so the figure is mostly about sending.
  Cola cola(0, 0, "pos_cuentas_abiertas");
  if (!cola.lista()) return tarvo::bench::saltar(state, "no se pudo preparar la cola");
  Caja caja(cola);
  tarvo::sync::salida::TrabajadorSalida t(caja.app, tarvo::nube::destinoNube(nube.url(), nube.clave()), ajustes());
  for (auto _ : state) {
    state.PauseTiming();
    cola.agregar(kLote);
    nube.limpiarSolicitudes();
    state.ResumeTiming();
    t.ronda(*cola.db);
  }
}
// Wall-clock time is used because the round waits for HTTP answers, and the benchmark thread's CPU
// time would leave that waiting out.
BENCHMARK(BM_RondaSalidaNubeLocal)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same 50 requests with a bare client to the same stand-in.
void BM_RefRondaSalidaClienteHttp(benchmark::State& state) {
  tarvo::nube_local::NubeLocal nube;
  if (!nube.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  nube.crearTabla("pos_cuentas_abiertas");
  EmisorCuentas emisor(nube);
  long siguiente = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The bodies are built while the timer is paused, so the timed part is the 50 posts alone.
    std::vector<std::string> cuerpos;
    for (int i = 0; i < kLote; ++i) cuerpos.push_back(cuenta(siguiente++ % kLote));
    nube.limpiarSolicitudes();
    state.ResumeTiming();
    for (const auto& c : cuerpos) {
      // The timing loop is already running here, so SkipWithError is called directly; saltar would
      // try to start a second loop.
      if (!emisor.enviar(c)) return state.SkipWithError("la nube local negó el envío");
    }
  }
}
BENCHMARK(BM_RefRondaSalidaClienteHttp)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The round's whole floor: the same 50 requests from a bare client, each
// followed by its row's bare read and delete, as the round must commit a
// sent row's removal before it moves on.
void BM_RefRondaSalidaClienteHttpYCApi(benchmark::State& state) {
  tarvo::nube_local::NubeLocal nube;
  if (!nube.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  nube.crearTabla("pos_cuentas_abiertas");
  Cola cola(0, 0, "pos_cuentas_abiertas");
  if (!cola.lista()) return tarvo::bench::saltar(state, "no se pudo preparar la cola");
  Crudo c;
  if (!c.abrir(cola.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir");
  auto* leer = c.preparar(kLeerFila);
  auto* borrar = c.preparar(kBorrarFila);
  EmisorCuentas emisor(nube);
  long primera = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cola.agregar(kLote);
    nube.limpiarSolicitudes();
    state.ResumeTiming();
    for (long i = primera; i < primera + kLote; ++i) {
      tarvo::bench::texto(leer, 1, idFila(i));
      // The text is copied out because SQLite's pointer is valid only until the statement is
      // stepped again or reset, and the reset comes before the post.
      std::string cuerpo;
      while (sqlite3_step(leer) == SQLITE_ROW) cuerpo = reinterpret_cast<const char*>(sqlite3_column_text(leer, 3));
      sqlite3_reset(leer);
      // A refused post returns before the delete, so a row is removed only after its own post
      // succeeded.
      if (!emisor.enviar(cuerpo)) return state.SkipWithError("la nube local negó el envío");
      tarvo::bench::texto(borrar, 1, idFila(i));
      tarvo::bench::paso(borrar);
    }
    // Moves on by exactly the number of rows agregar adds per iteration; any other step would look
    // up ids that do not exist or leave rows behind.
    primera += kLote;
  }
}
BENCHMARK(BM_RefRondaSalidaClienteHttpYCApi)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
