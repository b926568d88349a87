// The reconciliation over 2,000 finished sales (3 lines and 2 payments each),
// half of them known to the cloud, the flush left out; beside the same reads
// and outbox writes through the bare C API in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/aleatorio.h"
#include "platform/credenciales/credenciales.h"
#include "sync/salida/reconciliacion.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_ventas.h"

namespace {

using tarvo::bench::Crudo;
using tarvo::nube_local::Json;

// Equal to the LIMIT in the reference's candidate query; with a larger number that query would
// leave sales out.
constexpr int kPedidos = 2000;

// Starting at 10000 gives each id the same width, from pedido-10000 to pedido-11999.
std::string idPedido(int i) { return "pedido-" + std::to_string(10000 + i); }

// The constructor does all the seeding and returns early on failure, leaving lista false, so
// benchmarks must check it before use. dir is declared first because ruta is initialised from it,
// and it is also destroyed last.
struct Sucursal {
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta = dir / "tarvo_pos.db";
  tarvo::nube_local::NubeLocal nube;
  tarvo::App app{nullptr, nullptr};
  bool lista = false;

  Sucursal() {
    auto p = tarvo::bd::InitDB(ruta);
    if (!p || !nube.iniciar()) return;
    app.fijarDb(*p);
    // The store is set before SetMasterKey, which needs somewhere to keep the key.
    tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(dir / "cred.json"));
    // A token at hand: no renewal is weighed.
    if (!tarvo::SetMasterKey(app, nube.clave())) return;
    tarvo::nube_local::registrarRpcVentas(nube);
    Crudo c;
    if (!c.abrir(ruta)) return;
    // One transaction holds the 12,000 sale, line and payment rows; committing each insert
    // separately would make the setup far slower.
    sqlite3_exec(c.c, "BEGIN", nullptr, nullptr, nullptr);
    auto* cfg = c.preparar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = 's1'");
    tarvo::bench::texto(cfg, 1, nube.url());
    tarvo::bench::texto(cfg, 2, nube.clave());
    tarvo::bench::paso(cfg);
    sqlite3_exec(c.c, "INSERT INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero')", nullptr, nullptr,
                 nullptr);
    auto* ped = c.preparar("INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tasa_bcv, tipo, "
                           "estado, fecha_creacion) VALUES (?, 's1', 'cajero-1', 'Rosa', 14, 40, 'venta_rapida', "
                           "'cobrado', ?)");
    auto* lin = c.preparar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                           "precio_unitario) VALUES (?, ?, ?, 'Arepa', 2, ?)");
    auto* pag = c.preparar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, referencia) VALUES (?, ?, ?, 7, ?)");
    Json conocidas = Json::array();
    for (int i = 0; i < kPedidos; ++i) {
      const std::string id = idPedido(i);
      tarvo::bench::texto(ped, 1, id);
      // The offsets of 10 keep every part at two digits without padding, which datetime() needs to
      // parse the text. For i = 125 the time is 10:12:35; across all 2,000 sales the hour stays at
      // 10 and the minute reaches 43.
      tarvo::bench::texto(ped, 2, "2026-07-01 " + std::to_string(10 + i / 3600) + ":" + std::to_string(10 + i / 60 % 50) +
                                      ":" + std::to_string(10 + i % 50));
      tarvo::bench::paso(ped);
      for (int k = 0; k < 3; ++k) {
        tarvo::bench::texto(lin, 1, id + "-l" + std::to_string(k));
        tarvo::bench::texto(lin, 2, id);
        tarvo::bench::texto(lin, 3, "p" + std::to_string(k));
        sqlite3_bind_double(lin, 4, 1 + k);
        tarvo::bench::paso(lin);
      }
      for (int k = 0; k < 2; ++k) {
        tarvo::bench::texto(pag, 1, id + "-g" + std::to_string(k));
        tarvo::bench::texto(pag, 2, id);
        // The first payment is cash with an empty reference, the second a mobile payment with one.
        // Two payments of 7 match the sale's total of 14.
        tarvo::bench::texto(pag, 3, k ? "Pago Móvil" : "Efectivo USD");
        tarvo::bench::texto(pag, 4, k ? "0042" : "");
        tarvo::bench::paso(pag);
      }
      // Odd sales are known to the cloud, matched by id_pos, which leaves the 1,000 even ones to
      // be queued. The reference's set repeats this rule and must change with it.
      if (i % 2) conocidas.push_back(Json{{"id", "n" + id}, {"id_pos", id}, {"sede_id", "s1"}});
    }
    sqlite3_exec(c.c, "COMMIT", nullptr, nullptr, nullptr);
    nube.insertar("ventas_facturas", conocidas);
    // Set last, so it is true only when no earlier step returned.
    lista = true;
  }
  // Run between passes with the timer paused. Otherwise the queue would keep the documents of
  // earlier passes, and later passes would start from a different state than the first.
  void vaciarCola() {
    Crudo c;
    if (c.abrir(ruta)) sqlite3_exec(c.c, "DELETE FROM Sync_Outbox", nullptr, nullptr, nullptr);
  }
};

void BM_Reconciliacion2000(benchmark::State& state) {
  Sucursal s;
  if (!s.lista) return tarvo::bench::saltar(state, "no se pudo preparar la sucursal");
  tarvo::sync::salida::AjustesReconciliacion a;
  a.inmediato.rondas = 0;  // the flush's requests are not weighed here
  for (auto _ : state) {
    auto r = tarvo::sync::salida::reconciliarVentas(s.app, a);
    benchmark::DoNotOptimize(r.aviso);
    state.PauseTiming();
    s.vaciarCola();
    state.ResumeTiming();
  }
}

// The floor: the cloud's ids as a set, the candidates, each missing one's
// lines, payments and debt, its document written and queued in its own
// transaction, bare C API.
void BM_RefReconciliacion2000CApi(benchmark::State& state) {
  Sucursal s;
  if (!s.lista) return tarvo::bench::saltar(state, "no se pudo preparar la sucursal");
  std::set<std::string> enNube;
  for (int i = 1; i < kPedidos; i += 2) enNube.insert(idPedido(i));
  Crudo c;
  if (!c.abrir(s.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir");
  auto* cola = c.preparar("SELECT id, payload_json, estado, creado_en FROM Sync_Outbox WHERE entidad = 'ventas_facturas'");
  // The seeded sales qualify through estado = 'cobrado'. Sorting on datetime() of the column is
  // part of the cost being measured.
  auto* cand = c.preparar(
      "SELECT id, sede_id, usuario_id, nombre_eventual, total, tasa_bcv, fecha_creacion FROM Pedidos "
      "WHERE (estado = 'cobrado' OR estado_mesa = 'PAGADA_EN_MESA' OR saldo_pendiente = 0) AND estado <> 'anulado' "
      "ORDER BY datetime(fecha_creacion) DESC LIMIT 2000");
  auto* lin = c.preparar("SELECT producto_id, nombre_producto, cantidad, precio_unitario FROM Detalles_Pedido "
                         "WHERE pedido_id = ? ORDER BY rowid");
  auto* pag = c.preparar("SELECT id, tipo_pago, monto, referencia FROM Pagos_Pedido WHERE pedido_id = ? ORDER BY rowid");
  // The sale's id is bound to both placeholders. The fixture inserts no debts, so this measures a
  // lookup that finds nothing.
  auto* deu = c.preparar("SELECT monto_adeudado FROM Cuentas_Por_Cobrar WHERE estado = 'pendiente' AND "
                         "(pedido_id = ? OR factura_nube_id = ?) LIMIT 1");
  auto* ins = c.preparar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, 'ventas_facturas', 'UPSERT', ?)");
  // NULL columns come back as a null pointer, which std::string cannot be built from, so they
  // become empty text. The copy matters too: SQLite's pointer is only valid until the statement is
  // stepped or reset.
  auto txt = [](sqlite3_stmt* st, int i) {
    auto* p = sqlite3_column_text(st, i);
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  };
  for (auto _ : state) {
    while (sqlite3_step(cola) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(cola, 1));
    // Resetting lets the next pass run the query from the start and ends its read.
    sqlite3_reset(cola);
    // Candidates are collected in full and the cursor reset before anything is written, so no
    // write happens while this query is still open.
    std::vector<nlohmann::ordered_json> pedidos;
    while (sqlite3_step(cand) == SQLITE_ROW)
      pedidos.push_back({{"id_pos", txt(cand, 0)}, {"sede_id", txt(cand, 1)}, {"usuario_id", txt(cand, 2)},
                         {"cliente_nombre", txt(cand, 3)}, {"total", sqlite3_column_double(cand, 4)},
                         {"tasa_bcv", sqlite3_column_double(cand, 5)}, {"fecha_venta", txt(cand, 6)}});
    sqlite3_reset(cand);
    for (auto& f : pedidos) {
      const std::string id = f["id_pos"];
      if (enNube.contains(id)) continue;
      // ordered_json keeps keys in the order they are added, so the queued text has a stable
      // layout.
      nlohmann::ordered_json doc{{"factura", f}, {"detalles", nlohmann::ordered_json::array()},
                                 {"pagos", nlohmann::ordered_json::array()}};
      tarvo::bench::texto(lin, 1, id);
      // Line ids are generated afresh, while payments below keep their stored ids. The line total
      // is computed here: the third line, 2 at a price of 3, gives 6.
      while (sqlite3_step(lin) == SQLITE_ROW)
        doc["detalles"].push_back({{"id_pos", tarvo::nuevoUUID()}, {"producto_id", txt(lin, 0)},
                                   {"producto_id_pos", txt(lin, 0)}, {"nombre_producto", txt(lin, 1)},
                                   {"cantidad", sqlite3_column_double(lin, 2)},
                                   {"precio_unitario", sqlite3_column_double(lin, 3)},
                                   {"total", sqlite3_column_double(lin, 2) * sqlite3_column_double(lin, 3)}});
      // SQLite rejects binding to a statement that has been stepped and not reset, so each of
      // these resets is needed before the next sale.
      sqlite3_reset(lin);
      tarvo::bench::texto(pag, 1, id);
      while (sqlite3_step(pag) == SQLITE_ROW)
        doc["pagos"].push_back({{"id_pos", txt(pag, 0)}, {"tipo_pago", txt(pag, 1)},
                                {"monto", sqlite3_column_double(pag, 2)}, {"referencia", txt(pag, 3)}});
      sqlite3_reset(pag);
      tarvo::bench::texto(deu, 1, id);
      tarvo::bench::texto(deu, 2, id);
      while (sqlite3_step(deu) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_double(deu, 0));
      sqlite3_reset(deu);
      // IMMEDIATE takes the write lock at once instead of at the insert. With one transaction per
      // missing sale, a pass makes 1,000 commits.
      sqlite3_exec(c.c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      tarvo::bench::texto(ins, 1, tarvo::nuevoUUID());
      tarvo::bench::texto(ins, 2, doc.dump());
      tarvo::bench::paso(ins);
      sqlite3_exec(c.c, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.PauseTiming();
    s.vaciarCola();
    state.ResumeTiming();
  }
}

// Both use the same unit and repetitions, so their aggregates can be compared directly.
BENCHMARK(BM_Reconciliacion2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefReconciliacion2000CApi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
