// The import of the branch's closings: 50 cloud closings with 2,000 lines
// into a till that already holds 5,000, beside the stand-in's answer to the
// same two requests with bare libcurl plus the same reads and inserts per
// closing on the bare C API. Each round removes what the last one imported
// (untimed), so every timed run inserts all 50.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "bench/curl_crudo.h"
#include "bench/nube_entorno.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/base_datos/pool.h"
#include "core/nube/campos.h"
#include "sync/cierres/importar_cierres.h"
#include "sync/cierres/sentencias_cierres.h"

namespace {

using Json = nlohmann::json;
using tarvo::bench::texto;
using tarvo::nube::campoNumero;
using tarvo::nube::campoTexto;

constexpr int kGuardados = 5000;
constexpr int kCierres = 50;
constexpr int kLineasPorCierre = 40;
// The pattern matches the ids given to the cloud closings, nube-0000 to nube-0049. The stored ones
// start with cierre-, so the till keeps its 5,000 rows through each round.
constexpr const char* kBorrarImportados = "DELETE FROM Cierres_Turno WHERE id LIKE 'nube-%'";

struct Entorno : tarvo::bench::EntornoNube {
  std::vector<std::string> urls;  // the import's two reads, as it sent them

  bool preparar() {
    if (!abrir()) return false;
    auto db = app.db();
    if (!db->ejecutar("UPDATE Configuracion_Local SET empresa_id = 'E1' WHERE id = 1")) return false;
    tarvo::bench::Crudo k;
    if (!k.abrir(ruta)) return false;
    auto* ins = k.preparar("INSERT INTO Cierres_Turno (id, sede_id, usuario_id, fecha_cierre, total_sistema, "
                           "total_fisico, diferencia, payload_json, created_at) VALUES (?, 'S1', 'u1', ?, 60, 60, 0, ?, ?)");
    // One transaction around the 5,000 inserts; without it SQLite would commit each row by itself
    // and the setup would be far slower.
    if (!ins || sqlite3_exec(k.c, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    for (int i = 0; i < kGuardados; ++i) {
      // 336 is 12 months of 28 days, so each i gets its own valid date. The last one, i = 4999,
      // gives 2024-11-16, which keeps the stored closings earlier than the cloud's, all of
      // November 2026.
      const std::string fecha = fmt::format("20{:02}-{:02}-{:02}", 10 + i / 336, 1 + i / 28 % 12, 1 + i % 28);
      texto(ins, 1, fmt::format("cierre-{:06}", i));
      texto(ins, 2, fecha);
      texto(ins, 3, Json{{"id", fmt::format("cierre-{:06}", i)}, {"fecha_cierre", fecha}, {"turno", "Turno 1"},
                         {"real_efectivo_usd", 60}, {"transacciones", Json::array({{{"metodo", "Efectivo USD"},
                                                                                      {"monto", 60}}})}}
                        .dump());
      texto(ins, 4, fecha + " 22:00:00");
      if (!tarvo::bench::paso(ins)) return false;
    }
    if (sqlite3_exec(k.c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;

    Json cierres = Json::array(), lineas = Json::array();
    for (int i = 0; i < kCierres; ++i) {
      const std::string id = fmt::format("nube-{:04}", i);
      // The amounts agree with each other: 60 + 20 in dollars plus (2617.5 + 2748.38) / 52.35,
      // about 102.5, gives the expected 182.5 and a difference of 0. The day wraps after 28, so
      // closings 0 and 28 share a date and differ by id.
      cierres.push_back({{"id", id}, {"empresa_id", "E1"}, {"sede_id", "S1"}, {"usuario_id", std::string(36, 'a')},
                         {"fecha_cierre", fmt::format("2026-11-{:02}", 1 + i % 28)}, {"turno", i % 3 ? "Turno 2" : "Turno 1"},
                         {"sistema_total_esperado", 182.5}, {"real_efectivo_usd", 60}, {"real_bancos_usd", 20},
                         {"real_efectivo_bs", 2617.5}, {"real_bancos_bs", 2748.38}, {"tasa_cambio", 52.35},
                         {"diferencia_total", 0}, {"observaciones", "Caja 2"},
                         {"fecha_registro", fmt::format("2026-11-{:02}T22:{:02}:00.5+00:00", 1 + i % 28, i)}});
      for (int j = 0; j < kLineasPorCierre; ++j)
        lineas.push_back({{"id", fmt::format("l-{}-{}", i, j)}, {"cierre_id", id},
                          {"metodo", j % 2 ? "Pago Móvil" : "Efectivo USD"}, {"banco", j % 2 ? "Banesco" : "N/A"},
                          {"referencia", fmt::format("{:06}", j)}, {"monto", 10.5 + j}, {"moneda", j % 2 ? "VES" : "USD"}});
    }
    nube.insertar("cierres_caja", cierres);
    nube.insertar("cierres_transacciones", lineas);

    // One import to learn its requests; every round starts without its rows.
    nube.limpiarSolicitudes();
    // The recorded requests were cleared just before, so the list read below holds what this
    // import sent.
    auto r = tarvo::sync::cierres::sincronizarCierresNubeSede(app, "S1", token);
    if (!r || *r != kCierres) return false;
    for (const auto& s : nube.solicitudes())
      if (s.metodo == "GET") urls.push_back(nube.url() + s.ruta + "?" + s.consulta);
    // The hand-written benchmark reads urls[0] as the closings and urls[1] as their lines, so any
    // other number of GETs fails the setup.
    return urls.size() == 2 && borrar();
  }

  bool borrar() { return app.db()->ejecutar(kBorrarImportados).has_value(); }
};

void BM_ImportarCierres50(benchmark::State& state) {
  Entorno e;
  if (!e.preparar()) return tarvo::bench::saltar(state, "no se pudo preparar la caja");
  for (auto _ : state) {
    auto r = tarvo::sync::cierres::sincronizarCierresNubeSede(e.app, "S1", e.token);
    // The count is checked in each round, so an import that brings fewer rows stops the run and is
    // not reported as a fast one.
    if (!r || *r != kCierres) return state.SkipWithError("la importación no trajo 50 cierres");
    state.PauseTiming();
    // The result is kept and checked after ResumeTiming, so the pause and the resume stay paired
    // on both paths.
    const bool ok = e.borrar();
    state.ResumeTiming();
    if (!ok) return state.SkipWithError("no se pudo borrar lo importado");
  }
}
// Real time is what counts here, because the wait for the HTTP answers uses no CPU on this thread.
BENCHMARK(BM_ImportarCierres50)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ImportarCierres50Crudo(benchmark::State& state) {
  Entorno e;
  if (!e.preparar()) return tarvo::bench::saltar(state, "no se pudo preparar la caja");
  tarvo::bench::Crudo k;
  if (!k.abrir(e.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  // These are the import's own SQL constants, prepared once outside the loop and reused with new
  // bindings for each closing.
  auto* leer = k.preparar(tarvo::sync::cierres::kLeerCierreGuardado);
  auto* insertar = k.preparar(tarvo::sync::cierres::kInsertarCierreImportado);
  if (!leer || !insertar) return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  for (auto _ : state) {
    std::string r1, r2;
    if (tarvo::bench::enviar("GET", e.urls[0], e.nube.clave(), e.token, "", r1) != 200 ||
        tarvo::bench::enviar("GET", e.urls[1], e.nube.clave(), e.token, "", r2) != 200)
      return state.SkipWithError("la lectura falló");
    // With exceptions turned off, a malformed body yields a discarded value, which is_array()
    // rejects on the next line.
    const Json cierres = Json::parse(r1, nullptr, false), lineas = Json::parse(r2, nullptr, false);
    if (!cierres.is_array() || !lineas.is_array()) return state.SkipWithError("respuesta ilegible");
    std::map<std::string, Json> porCierre;
    // The lines are grouped in one pass, so the 2,000 are not scanned again for each closing. The
    // first push_back turns the null value made by operator[] into an array.
    for (const auto& l : lineas) porCierre[campoTexto(l, "cierre_id")].push_back(l);
    int insertados = 0;
    for (const auto& c : cierres) {
      const std::string id = campoTexto(c, "id"), registro = campoTexto(c, "fecha_registro");
      // A missing or zero rate becomes 1, which keeps the division below from dividing by zero.
      const double tasa = campoNumero(c, "tasa_cambio") > 0 ? campoNumero(c, "tasa_cambio") : 1.0;
      const double fisico = campoNumero(c, "real_efectivo_usd") + campoNumero(c, "real_bancos_usd") +
                            (campoNumero(c, "real_efectivo_bs") + campoNumero(c, "real_bancos_bs")) / tasa;
      Json doc = c;
      doc["gran_total_usd"] = fisico;
      doc["transacciones"] = porCierre[id];
      texto(leer, 1, id);
      const bool existe = sqlite3_step(leer) == SQLITE_ROW;
      // The reset comes before the next binding, because SQLite refuses to bind on a statement
      // still in the middle of a read. It also ends that read before the insert.
      sqlite3_reset(leer);
      if (existe) continue;
      texto(insertar, 1, id);
      texto(insertar, 2, campoTexto(c, "sede_id"));
      texto(insertar, 3, campoTexto(c, "usuario_id"));
      texto(insertar, 4, campoTexto(c, "fecha_cierre"));
      sqlite3_bind_double(insertar, 5, campoNumero(c, "sistema_total_esperado"));
      sqlite3_bind_double(insertar, 6, fisico);
      sqlite3_bind_double(insertar, 7, campoNumero(c, "diferencia_total"));
      texto(insertar, 8, doc.dump());
      texto(insertar, 9, registro);
      texto(insertar, 10, registro);
      // A successful step adds 1 and a failed one 0. No transaction is opened in this loop, so
      // each insert commits by itself.
      insertados += tarvo::bench::paso(insertar);
    }
    state.PauseTiming();
    const bool ok = sqlite3_exec(k.c, kBorrarImportados, nullptr, nullptr, nullptr) == SQLITE_OK;
    state.ResumeTiming();
    // A closing found already stored is skipped above, so rows surviving an earlier round would
    // also show up here as a count under 50.
    if (insertados != kCierres || !ok) return state.SkipWithError("no se insertaron los 50");
  }
}
BENCHMARK(BM_ImportarCierres50Crudo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
