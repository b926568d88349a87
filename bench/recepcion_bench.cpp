// One intake of 100 pending waiter requests against the stand-in on
// loopback, with handlers that only record and acknowledge. Beside it, the
// same fetch and 100 acknowledgement calls from a bare libcurl handle, plus
// the same inserts stepped through the bare C API.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <string>

#include "bench/curl_crudo.h"
#include "bench/nube_entorno.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "tools/nube_local/rpc_meseros.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/intake.h"

namespace {

// Both the number of rows seeded and the number each benchmark expects back. The two error texts
// spell out 100, so they need editing along with it.
constexpr int kSolicitudes = 100;
constexpr const char* kCodigo = "MESA-AB23";

// Each benchmark builds its own copy. The handler installed by abrir captures this, so the object
// has to stay at one address for as long as app may call it.
struct Recepcion : tarvo::bench::EntornoNube {
  int manejadas = 0;

  // The base must open first, because everything after it uses nube and app. False means either
  // the base or the local settings update failed, and callers then skip the benchmark.
  bool abrir() {
    if (!EntornoNube::abrir()) return false;
    tarvo::nube_local::registrarRpcMeseros(nube);
    nube.insertar("sedes", nlohmann::json{{"id", "S1"}, {"codigo_terminal", kCodigo}});
    // Ids run from cm-0000 to cm-0099. Tables repeat every 20, so each one gets five requests, and
    // the seconds wrap at 60: cm-0060 carries the same created_at as cm-0000.
    for (int i = 0; i < kSolicitudes; ++i)
      nube.insertar("comandas_mesero",
                    nlohmann::json{{"id", fmt::format("cm-{:04}", i)}, {"sede_id", "S1"}, {"tipo", "alerta_pago"},
                                   {"estado", "pendiente"}, {"mesa_identificador", fmt::format("Mesa {}", i % 20)},
                                   {"mesero_nombre", "Luis"}, {"metodo_pago_sugerido", "Zelle"},
                                   {"comentario_general", "Pago en mesa"},
                                   {"items", nlohmann::json::array({{{"nombre", "Arepa"}, {"cantidad", 1}}})},
                                   {"created_at", fmt::format("2026-03-05T10:00:{:02}+00:00", i % 60)}});
    tarvo::waiter::manejadoresComanda(app).alerta = [this](tarvo::App& a, const tarvo::waiter::ComandaRemota& c) {
      ++manejadas;
      tarvo::waiter::marcarComandaRecibida(a, c.id);
    };
    return app.db()
        ->ejecutar("UPDATE Configuracion_Local SET codigo_terminal = ? WHERE id = 1", {std::string(kCodigo)})
        .has_value();
  }

  // Every request pending again, in the cloud and not yet filed here.
  bool reponer() {
    // The predicate accepts each row, so requests acknowledged in the previous pass go back to
    // pendiente.
    nube.actualizar("comandas_mesero", [](const nlohmann::json&) { return true; },
                    nlohmann::json{{"estado", "pendiente"}});
    nube.limpiarSolicitudes();
    return app.db()->ejecutar("DELETE FROM Comandas_Externas", {}).has_value();
  }
};

void BM_RecepcionCienSolicitudes(benchmark::State& state) {
  Recepcion e;
  if (!e.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar el entorno");
  for (auto _ : state) {
    state.PauseTiming();
    const bool repuesto = e.reponer();
    // Without this reset the second pass would end at 200 and fail the check below.
    e.manejadas = 0;
    state.ResumeTiming();
    if (!repuesto) return state.SkipWithError("no se pudo reponer");
    tarvo::waiter::procesarComandasPendientes(e.app);
    // A partial intake would give a flattering time, so a short count ends the run with an error
    // instead.
    if (e.manejadas != kSolicitudes) return state.SkipWithError("no se manejaron las 100");
  }
}
BENCHMARK(BM_RecepcionCienSolicitudes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RecepcionCienSolicitudesCrudo(benchmark::State& state) {
  Recepcion e;
  if (!e.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar el entorno");
  tarvo::bench::Crudo k;
  // Nine placeholders plus a literal estado. A failed open and a failed prepare both leave
  // nullptr, so one check covers the two. The statement is prepared once and reused for every row.
  sqlite3_stmt* insertar =
      k.abrir(e.ruta) ? k.preparar("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, mesero_nombre, "
                                   "mesero_id, cliente_nombre, comentario_general, metodo_pago_sugerido, items_json, "
                                   "estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente')")
                      : nullptr;
  if (!insertar) return tarvo::bench::saltar(state, "no se pudo preparar la inserción");
  const std::string base = e.nube.url() + "/rest/v1/rpc/";
  const std::string clave = e.nube.clave();
  const std::string pedir = nlohmann::json{{"p_terminal_code", kCodigo}, {"p_sede_id", "S1"}}.dump();
  for (auto _ : state) {
    state.PauseTiming();
    const bool repuesto = e.reponer();
    state.ResumeTiming();
    if (!repuesto) return state.SkipWithError("no se pudo reponer");
    std::string cuerpo;
    if (tarvo::bench::enviar("POST", base + "pos_obtener_comandas_pendientes", clave, clave, pedir, cuerpo) != 200)
      return state.SkipWithError("la búsqueda falló");
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an array
    // and is caught by the next check.
    const auto lista = nlohmann::json::parse(cuerpo, nullptr, false);
    if (!lista.is_array() || lista.size() != kSolicitudes) return state.SkipWithError("no llegaron las 100");
    for (const auto& c : lista) {
      const std::string id = c.value("id", "");
      int i = 1;
      // This k hides the connection k only inside the loop; k.c further down is the connection
      // again. Fields that are absent or not strings are bound as empty text, not NULL.
      for (const char* k : {"id", "tipo", "mesa_identificador", "mesero_nombre", "mesero_id", "cliente_nombre",
                            "comentario_general", "metodo_pago_sugerido"})
        tarvo::bench::texto(insertar, i++, c.contains(k) && c[k].is_string() ? c[k].get<std::string>() : "");
      // After eight increments i is 9, the items_json placeholder.
      tarvo::bench::texto(insertar, i, c["items"].dump());
      // No transaction is opened here, so each insert commits by itself before its acknowledgement
      // is sent.
      if (!tarvo::bench::paso(insertar)) return state.SkipWithError(sqlite3_errmsg(k.c));
      std::string r;
      const std::string acuse =
          nlohmann::json{{"p_comanda_id", id}, {"p_sede_id", "S1"}, {"p_terminal_code", kCodigo}}.dump();
      if (tarvo::bench::enviar("POST", base + "pos_marcar_comanda_recibida", clave, clave, acuse, r) != 200)
        return state.SkipWithError("el acuse falló");
    }
  }
}
BENCHMARK(BM_RecepcionCienSolicitudesCrudo)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
