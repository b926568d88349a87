// A waiter's round of 5 lines into an account of 100 stored lines, the
// handler up to its acknowledgement, beside the open-account save given the
// same 105 lines, and beside the read of the 100 plus that save; a waiter's
// cancellation of 3 items from that account, beside the same statements
// stepped through the bare C API. The kitchen and the live copy run as
// recording tasks on both sides; the till has no cloud, so the
// acknowledgement is its local mark.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cancelaciones/sentencias_cancelar_item.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "pos/servicios_pos.h"
#include "tests_comun/carpeta_temporal.h"
#include "waiter/manejadores/cancelacion.h"
#include "waiter/manejadores/ronda.h"
#include "waiter/recepcion/acuse.h"

namespace {

// Times a waiter's round and a waiter's cancellation on one stored account, each beside a cheaper
// route to the same writes. TillMesero builds the till and replaces the kitchen and live-copy
// hooks with counters, so nothing is printed or sent. Since these operations change the account,
// each iteration first restores it with reponer while the clock is paused, and the runs that
// acknowledge a request also file a new one with archivar. Only then does the clock resume for the
// operation itself.
constexpr const char* kCuentaMesero = "P-mesero";
// The lines go round the 20 products, so each product sits on five of them. The "105" in the
// benchmark names is this count plus the five lines of itemsRonda; change them together.
constexpr int kGuardadas = 100;

// app is null until abrir runs, so reponer and archivar may only be called after it has returned
// true.
struct TillMesero {
  // Declared first because ruta is built from it, and because members are destroyed in reverse
  // order: the app goes before the folder that holds its database.
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta = dir / "tarvo.db";
  std::unique_ptr<tarvo::App> app;
  // Atomic because the hooks may raise it from background tasks while the benchmark's own thread
  // carries on.
  std::atomic<int> tareas{0};

  bool abrir() {
    app = std::make_unique<tarvo::App>(nullptr, nullptr);
    auto db = tarvo::bd::InitDB(ruta);
    if (!db) return false;
    app->fijarDb(*db);
    auto& s = tarvo::pos::serviciosPos(*app);
    // The three hooks are replaced before any account is touched, so no benchmarked call can reach
    // the real ones.
    s.sincronizarCuentaAbiertaEnVivo = [this](tarvo::App&, const std::string&) { ++tareas; };
    // The empty result means success, so the caller goes on as if the kitchen had printed.
    tarvo::orders::impresionComanda(*app).imprimir =
        [this](tarvo::App&, const std::string&, const std::vector<tarvo::pos::ItemCarrito>&, const std::string&,
               const std::string&, const tarvo::orders::OpcionesComanda&) -> tarvo::Resultado<void> {
      ++tareas;
      return {};
    };
    tarvo::orders::despachoCancelacion(*app).imprimir =
        [this](tarvo::App&, const std::string&, const std::vector<tarvo::pos::ItemCarrito>&, const std::string&, bool,
               const std::string&) -> tarvo::Resultado<void> {
      ++tareas;
      return {};
    };
    auto& d = **db;
    // The branch S1 is the one that guardarRondas passes to the save, and the one on the account
    // below.
    bool ok = d.ejecutar("UPDATE Configuracion_Local SET sede_id = 'S1', codigo_terminal = 'MESA-AB23' WHERE id = 1")
                  .has_value();
    // The request's mesero_id is "m1", whereas the stored user is "mesero-m1", the id that owns
    // the account and that the direct save passes.
    ok &= d.ejecutar("INSERT INTO Usuarios (id, nombre, rol) VALUES ('mesero-m1', 'Luis', 'mesero')").has_value();
    // Prices run from 1.5 for p0 to 20.5 for p19.
    for (int i = 0; i < 20; ++i)
      ok &= d.ejecutar("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES (?, ?, ?, 1)",
                       {fmt::format("p{}", i), fmt::format("Producto {}", i), 1.5 + i})
                .has_value();
    ok &= d.ejecutar("INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, total, tipo, "
                     "estado, fecha_creacion) VALUES (?, 'S1', 'mesero-m1', 'Mesa 12', 'Mesa 12', 0, 'mesa', "
                     "'abierto', datetime('now'))",
                     {kCuentaMesero})
              .has_value();
    for (int i = 0; i < kGuardadas; ++i)
      ok &= d.ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                       "precio_unitario, impreso_cocina) VALUES (?, ?, ?, ?, 2, ?, 1)",
                       {fmt::format("l{:03}", i), kCuentaMesero, fmt::format("p{}", i % 20),
                        fmt::format("Producto {}", i % 20), 1.5 + i % 20})
                .has_value();
    return ok;
  }

  // The account back to its 100 lines of round 1, nothing pending.
  bool reponer() {
    // Tasks left by the previous iteration must end before the reset, or one could still write to
    // the tables being restored. The wait polls every 50 microseconds and is called with the clock
    // paused.
    auto& d = *app->db();
    while (!app->tareas().enCurso().empty()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    // Lines of later rounds are deleted, and the quantity goes back to 2 on those a cancellation
    // had lowered to 1. This can only restore rows that still exist, so a benchmark must not
    // cancel a line completely. The account's own row and the filed requests are left as they are.
    // The first statement to fail ends the chain and gives false.
    return d.ejecutar("DELETE FROM Detalles_Pedido WHERE pedido_id = ? AND impreso_cocina > 1", {kCuentaMesero})
               .has_value() &&
           d.ejecutar("UPDATE Detalles_Pedido SET cantidad = 2 WHERE pedido_id = ?", {kCuentaMesero}).has_value() &&
           d.ejecutar("DELETE FROM Trabajos_Cocina").has_value() && d.ejecutar("DELETE FROM Auditoria_Local").has_value();
  }

  // Files the request that the acknowledgement will mark as handled. The rows stay between
  // iterations, so callers number the ids: cm-0, cm-1 and so on.
  bool archivar(const std::string& id) {
    return app->db()
        ->ejecutar("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador) VALUES (?, 'comanda', 'Mesa 12')",
                   {id})
        .has_value();
  }
};

// One unit each of p0 to p4 at the catalogue's prices, 1.5 to 5.5, which adds 17.5 to the account.
std::vector<tarvo::waiter::ItemComandaExterna> itemsRonda() {
  std::vector<tarvo::waiter::ItemComandaExterna> v;
  for (int i = 0; i < 5; ++i) v.push_back({fmt::format("p{}", i), fmt::format("Producto {}", i), 1, 1.5 + i, ""});
  return v;
}

// Rounds and cancellations share this request, with the same tipo; the callers vary only the id
// and the comment.
tarvo::waiter::ComandaRemota solicitudMesero(const std::string& id, std::string comentario = "") {
  tarvo::waiter::ComandaRemota c;
  c.id = id;
  c.tipo = "comanda";
  c.mesero_id = "m1";
  c.mesero_nombre = "Luis";
  c.mesa_identificador = "Mesa 12";
  c.comentario_general = std::move(comentario);
  return c;
}

void BM_RondaMesero105Lineas(benchmark::State& state) {
  TillMesero t;
  if (!t.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar la cuenta");
  const auto items = itemsRonda();
  // Passed in already found, so the search for the account is not part of the figure.
  const std::optional<tarvo::waiter::CuentaEncontrada> cuenta{tarvo::waiter::CuentaEncontrada{.id = kCuentaMesero}};
  int n = 0;
  for (auto _ : state) {
    // The reset, the new request row and the request object are all made off the clock.
    state.PauseTiming();
    const std::string id = fmt::format("cm-{}", n++);
    const bool listo = t.reponer() && t.archivar(id);
    const auto c = solicitudMesero(id);
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer la cuenta");
    if (!tarvo::waiter::manejarRonda(*t.app, c, items, cuenta)) return state.SkipWithError("la ronda no se guardó");
  }
}
BENCHMARK(BM_RondaMesero105Lineas)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The 100 stored lines and the 5 new ones, as the save is given them.
std::vector<tarvo::pos::ItemCarrito> lineasRonda(tarvo::App& app, double& total) {
  auto lineas = tarvo::orders::ObtenerDetallesPedido(app, kCuentaMesero);
  for (const auto& i : itemsRonda()) {
    tarvo::pos::ItemCarrito l;
    l.producto_id = i.producto_id;
    l.nombre = i.nombre;
    l.cantidad = i.cantidad;
    l.precio_unitario = i.precio_unitario;
    lineas.push_back(std::move(l));
  }
  // The stored lines come to 2200 (the 20 prices add up to 220, on five lines each, two units per
  // line), and the round's 17.5 makes 2217.5.
  total = 0;
  for (const auto& l : lineas) total += l.cantidad * l.precio_unitario;
  return lineas;
}

// The save given the same 105 lines; with `leer`, the stored ones are read
// in each iteration, as the handler must read them.
void guardarRondas(benchmark::State& state, bool leer) {
  TillMesero t;
  if (!t.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar la cuenta");
  double total = 0;
  // Read once, before the clock starts; the call also sets `total`, which the iterations without
  // `leer` go on using.
  const auto dadas = lineasRonda(*t.app, total);
  for (auto _ : state) {
    state.PauseTiming();
    // No request is filed here, because the save on its own acknowledges none.
    const bool listo = t.reponer();
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer la cuenta");
    // The save takes its lines by move, so the prepared list is copied for each iteration, and
    // that copy is timed. With `leer`, the list is rebuilt from the database instead and `total`
    // is worked out again.
    auto lineas = leer ? lineasRonda(*t.app, total) : dadas;
    auto r = tarvo::orders::GuardarComandaAbiertaConCopias(*t.app, kCuentaMesero, "S1", "mesero-m1", "", "Mesa 12",
                                                           "", "", "Luis", std::move(lineas), total, 0, 0);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}

void BM_RondaMesero105LineasGuardar(benchmark::State& state) { guardarRondas(state, false); }
BENCHMARK(BM_RondaMesero105LineasGuardar)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RondaMesero105LineasLeerYGuardar(benchmark::State& state) { guardarRondas(state, true); }
BENCHMARK(BM_RondaMesero105LineasLeerYGuardar)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One unit from each of three products whose lines hold two, so the line is reduced to 1 and
// survives, as reponer requires.
std::vector<tarvo::waiter::ItemComandaExterna> itemsCancelados() {
  return {{"p3", "Producto 3", 1, 0, ""}, {"p7", "Producto 7", 1, 0, ""}, {"p11", "Producto 11", 1, 0, ""}};
}

void BM_CancelacionMesero3Items(benchmark::State& state) {
  TillMesero t;
  if (!t.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar la cuenta");
  const auto items = itemsCancelados();
  const std::optional<tarvo::waiter::CuentaEncontrada> cuenta{tarvo::waiter::CuentaEncontrada{.id = kCuentaMesero}};
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = fmt::format("cx-{}", n++);
    const bool listo = t.reponer() && t.archivar(id);
    // The comment carries the cancellation marker and the reason, "frío", which the raw version
    // writes straight into its texts.
    const auto c = solicitudMesero(id, "[CANCELACION] Motivo: frío");
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer la cuenta");
    tarvo::waiter::manejarCancelacion(*t.app, c, items, cuenta);
  }
}
BENCHMARK(BM_CancelacionMesero3Items)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The handler's statements with the same values on one connection: per item
// the product by id, the line by product or name and its reduction; then
// the total, the audit row, the kitchen job and the handled mark.
void BM_CancelacionMesero3ItemsCrudo(benchmark::State& state) {
  TillMesero t;
  if (!t.abrir()) return tarvo::bench::saltar(state, "no se pudo preparar la cuenta");
  // The column must exist before `marca` is prepared: SQLite resolves column names when it
  // compiles a statement, so preparing it would fail otherwise.
  if (!tarvo::waiter::asegurarColumnaManejado(*t.app)) return tarvo::bench::saltar(state, "sin la marca de manejadas");
  tarvo::bench::Crudo k;
  // A separate connection from the app's, which reponer and archivar keep using between the timed
  // parts. No transaction is opened on it, so each write commits by itself: seven per iteration,
  // namely three reductions, total, audit, job and mark.
  if (!k.abrir(t.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  // An item may name its product by any of three columns. The two optional ones are compared only
  // when filled in, so a blank code cannot match a blank request.
  auto* producto = k.preparar(
      "SELECT id, nombre FROM Productos WHERE (id = ? OR (IFNULL(id_pos, '') != '' AND id_pos = ?) OR "
      "(IFNULL(codigo_barras, '') != '' AND codigo_barras = ?)) AND activo = 1 LIMIT 1");
  auto* linea = k.preparar(tarvo::orders::kLineaPorProducto);
  auto* reducir = k.preparar(tarvo::orders::kReducirLineaCancelada);
  auto* total = k.preparar(tarvo::orders::kTotalTrasCancelar);
  auto* auditoria = k.preparar(tarvo::orders::kAuditoriaLocal);
  auto* trabajo =
      k.preparar("INSERT INTO Trabajos_Cocina (pedido_id, ronda, tipo, copias, datos) VALUES (?, 0, 'cancelacion', 0, ?)");
  // The condition marks a request only once; archivar leaves manejado_en unset, so the new row
  // qualifies.
  auto* marca = k.preparar(
      "UPDATE Comandas_Externas SET manejado_en = datetime('now') WHERE id = ? AND IFNULL(manejado_en, '') = ''");
  if (!producto || !linea || !reducir || !total || !auditoria || !trabajo || !marca)
    return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  const auto items = itemsCancelados();
  const std::string pedido = kCuentaMesero;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = fmt::format("cx-{}", n++);
    const bool listo = t.reponer() && t.archivar(id);
    state.ResumeTiming();
    if (!listo) return state.SkipWithError("no se pudo reponer la cuenta");
    std::string resumen;
    for (const auto& i : items) {
      // The same identifier goes to all three placeholders; here "p3", "p7" and "p11" match on id.
      for (int b = 1; b <= 3; ++b) tarvo::bench::texto(producto, b, i.producto_id);
      std::string nombre;
      // The text belongs to SQLite and is valid only until the reset below, so it is copied first.
      // Without a row, the name stays empty.
      if (sqlite3_step(producto) == SQLITE_ROW) nombre = reinterpret_cast<const char*>(sqlite3_column_text(producto, 1));
      sqlite3_reset(producto);
      tarvo::bench::texto(linea, 1, pedido);
      tarvo::bench::texto(linea, 2, i.producto_id);
      tarvo::bench::texto(linea, 3, i.producto_id);
      tarvo::bench::texto(linea, 4, nombre);
      tarvo::bench::texto(linea, 5, nombre);
      std::string lineaId;
      if (sqlite3_step(linea) == SQLITE_ROW) lineaId = reinterpret_cast<const char*>(sqlite3_column_text(linea, 0));
      // The reset ends the read before the reduction writes, and lets the statement be bound again
      // for the next item.
      sqlite3_reset(linea);
      // The single cancelled unit is written as a literal here and as "1x" in the summary; both
      // must follow the quantities in itemsCancelados.
      sqlite3_bind_double(reducir, 1, 1);
      sqlite3_bind_double(reducir, 2, 1);
      tarvo::bench::texto(reducir, 3, lineaId);
      tarvo::bench::paso(reducir);
      // The first item gives "- 1x Producto 3 (Motivo: frío)". The finished text goes into both
      // the audit row and the kitchen job.
      resumen += "- 1x " + nombre + " (Motivo: frío)\n";
    }
    // Runs after the three reductions so that it sees the lowered quantities: 2200 less 4.5, 8.5
    // and 12.5 leaves lines worth 2174.5.
    tarvo::bench::texto(total, 1, pedido);
    tarvo::bench::texto(total, 2, pedido);
    tarvo::bench::paso(total);
    const std::string valores[] = {id, "2026-03-05T10:00:00-04:00", "Luis", "Cancelacion Producto Mesero",
                                   "Cancelación de Producto por Mesero\nMesa: Mesa 12\nMesero: Luis\nMotivo: frío\n"
                                   "Artículos Cancelados:\n" + resumen,
                                   ""};
    // SQLite numbers its parameters from 1, hence b + 1; the order of `valores` must follow that
    // of the statement's placeholders.
    for (int b = 0; b < 6; ++b) tarvo::bench::texto(auditoria, b + 1, valores[b]);
    tarvo::bench::paso(auditoria);
    tarvo::bench::texto(trabajo, 1, pedido);
    tarvo::bench::texto(trabajo, 2, resumen);
    tarvo::bench::paso(trabajo);
    tarvo::bench::texto(marca, 1, id);
    tarvo::bench::paso(marca);
  }
}
BENCHMARK(BM_CancelacionMesero3ItemsCrudo)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
