// What a waiter's phone asks of a table's account. A pre-bill of a 50-line
// account handled as the intake hands it over (look-up, lines, settings,
// the ticket to the capture spooler, the page's notice; the cloud
// acknowledgement left out), beside ImprimirPrecuentaRaw given the same
// lines, and beside it reading the lines itself. A payment at the table on
// credit (the account's update and closing, the receivable, the payment),
// beside the same four statements stepped through the bare C API.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "bench/nube_entorno.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "platform/aleatorio.h"
#include "platform/impresion/cola_captura.h"
#include "pos/servicios_pos.h"
#include "pos/venta/sentencias_venta.h"
#include "printing/cola_app.h"
#include "printing/subsistema.h"
#include "waiter/manejadores/alerta.h"
#include "waiter/manejadores/precuenta.h"
#include "waiter/manejadores/sentencias_alerta.h"

namespace {

// Times a waiter's pre-bill and an at-table credit settlement against narrower calls that do
// comparable work. Each benchmark builds its own MesaMesero before its timed loop: a linked till
// with one open account and a folder that receives the tickets. It then repeats one operation on
// that same account. The pre-bill runs leave files behind, so their folder is emptied with the
// clock paused. The payment runs leave rows behind, and the handler's version counts them at the
// end to prove that no iteration was lost.
constexpr const char* kCuentaMesa = "bench-mesa-0000-4000-8000-000000000001";

// abrir has to succeed before anything else is used: until then cola is null and the app has no
// database. A benchmark that gets false from it skips itself.
struct MesaMesero : tarvo::bench::EntornoNube {
  // Owned here; the app's state receives only the raw pointer, so this object must stay alive for
  // as long as anything prints.
  std::unique_ptr<tarvo::impresion::ColaCaptura> cola;

  bool abrir(int lineas) {
    // abrir(int) hides the base's abrir(), so the call has to be qualified. It comes first because
    // the statements below need the database it attaches to the app.
    if (!EntornoNube::abrir()) return false;
    std::filesystem::create_directories(dir / "cola");
    // The name "caja" is also the receipt printer stored in the settings below; change the two
    // together.
    cola = std::make_unique<tarvo::impresion::ColaCaptura>(
        tarvo::impresion::OpcionesCaptura{dir / "cola", {"caja"}, {}, 0, 0});
    app.estado<tarvo::ColaDeApp>().cola = cola.get();
    // Started once the spooler pointer is in place, so that the printing subsystem does not start
    // without it.
    tarvo::subsistemaPrinting().iniciar(app, app.tareas());
    auto& db = *app.db();
    // The rate of 36.5 and the adjustment of 0.5 add up to 37, the rate that imprimirPrecuentas
    // passes by hand.
    bool ok = db.ejecutar("UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
                          "tasa_bcv_nube = 36.5, puntos_ajuste = 0.5 WHERE id = 1")
                  .has_value();
    ok &= db.ejecutar("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Caja', 'cajero')").has_value();
    ok &= db.ejecutar("INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, "
                      "mesero_nombre, total, tipo, estado, estado_mesa, fecha_creacion) VALUES (?, 'S1', 'u1', "
                      "'Mesa 4', '4', 'Ana', 20, 'mesa', 'abierto', 'ABIERTA', datetime('now'))",
                      {std::string(kCuentaMesa)})
              .has_value();
    // Each line is one unit at 2.5, so 50 lines come to 125, the total imprimirPrecuentas passes.
    // With `lineas` at 0, as in the payment benchmarks, the account has no lines at all.
    for (int i = 0; i < lineas; ++i)
      ok &= db.ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                        "precio_unitario, impreso_cocina) VALUES (?, ?, ?, ?, 1, 2.5, 1)",
                        {fmt::format("l{:02}", i), std::string(kCuentaMesa), fmt::format("p{}", i),
                         fmt::format("Producto número {}", i)})
                .has_value();
    return ok;
  }
  // Whether a ticket in the spooler's folder holds `texto`.
  bool impresoCon(std::string_view texto) {
    // Each file is read whole as raw bytes, since a ticket may hold printer control codes. The
    // search stops at the first match, and an empty folder gives false.
    for (const auto& f : std::filesystem::directory_iterator(dir / "cola")) {
      std::ifstream in(f.path(), std::ios::binary);
      const std::string datos((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (datos.find(texto) != std::string::npos) return true;
    }
    return false;
  }
  // The spooler's folder emptied between batches, so it never grows.
  void vaciarCola() {
    for (const auto& e : std::filesystem::directory_iterator(dir / "cola")) std::filesystem::remove(e.path());
  }
};

void BM_PrecuentaDeMesero50Lineas(benchmark::State& state) {
  MesaMesero e;
  if (!e.abrir(50)) return tarvo::bench::saltar(state, "no se pudo preparar el entorno");
  // The request names the table but carries no pos_cuenta_id, so finding the account from the
  // table is part of what is timed.
  const tarvo::waiter::ComandaRemota c{.id = "cm-1", .tipo = "precuenta", .mesero_nombre = "Luis",
                                       .mesa_identificador = "Mesa 4",
                                       .comentario_general = "Solicitada por mesero Luis"};
  int n = 0;
  for (auto _ : state) {
    tarvo::waiter::imprimirPrecuentaMesero(e.app, c);
    // Emptying happens after calls 256, 512 and so on, so the folder holds the tickets of at most
    // 256 calls, and the deletions stay out of the figure.
    if (++n % 256 == 0) {
      state.PauseTiming();
      e.vaciarCola();
      state.ResumeTiming();
    }
  }
  // A handler that lost the account would print an empty pre-bill, faster.
  e.vaciarCola();
  // One more call into an empty folder, outside the timed loop, so the check below can only match
  // a ticket printed by this call.
  tarvo::waiter::imprimirPrecuentaMesero(e.app, c);
  // The text searched for is in capitals, as the ticket prints product names, and stops just
  // before the "ú" of "número", so the match does not depend on how the ticket encodes accented
  // letters.
  if (!e.impresoCon("PRODUCTO N")) state.SkipWithError("la precuenta salió sin las líneas de la cuenta");
}
// Each of the nine repetitions calls the function again and so builds a new till; only the
// aggregates over them are reported.
BENCHMARK(BM_PrecuentaDeMesero50Lineas)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// ImprimirPrecuentaRaw on a 50-line account, given `lineas` (none: it reads
// the stored ones itself).
void imprimirPrecuentas(benchmark::State& state, bool conLineas) {
  MesaMesero e;
  if (!e.abrir(50)) return tarvo::bench::saltar(state, "no se pudo preparar el entorno");
  // Read once before the loop, so the cost of loading the settings is not in this figure.
  auto cfg = tarvo::GetConfig(e.app);
  if (!cfg) return tarvo::bench::saltar(state, cfg.error().mensaje.c_str());
  tarvo::pos::Precuenta p{.pedido_id = kCuentaMesa, .total = 125, .cliente = "Mesa 4", .mesero = "Ana",
                          .cajero = "Caja", .tasa = 37, .extras = {"Luis"}};
  // Filled before the clock starts. Left empty, the same call has to fetch the lines within the
  // timed part, and the difference between the two benchmarks is that read.
  if (conLineas) p.lineas = tarvo::orders::ObtenerDetallesPedido(e.app, kCuentaMesa);
  int n = 0;
  for (auto _ : state) {
    auto r = tarvo::pos::serviciosPos(e.app).ImprimirPrecuentaRaw(e.app, p, *cfg);
    // SkipWithError only marks the run as failed; it does not leave the loop, so the return is
    // needed.
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    if (++n % 256 == 0) {
      state.PauseTiming();
      e.vaciarCola();
      state.ResumeTiming();
    }
  }
}

void BM_ImprimirPrecuentaRaw50Lineas(benchmark::State& state) { imprimirPrecuentas(state, true); }
BENCHMARK(BM_ImprimirPrecuentaRaw50Lineas)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The account's id and no lines, so that it reads the 50 stored lines, as
// the handler must.
void BM_ImprimirPrecuentaRaw50LineasLeidas(benchmark::State& state) { imprimirPrecuentas(state, false); }
BENCHMARK(BM_ImprimirPrecuentaRaw50LineasLeidas)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// On credit every settlement leaves the account as it found it, so each
// iteration writes the same update, closing, receivable and payment.
const tarvo::waiter::ComandaRemota kPagoCredito{.id = "cm-2", .tipo = "alerta_pago", .mesero_nombre = "Luis",
                                                .mesa_identificador = "Mesa 4", .cliente_nombre = "Ana Pérez",
                                                .comentario_general = "[PAGADO EN MESA] Ref: 0102",
                                                .metodo_pago_sugerido = "Crédito",
                                                .comprobante_url = "https://fotos.example/1.png",
                                                .pos_cuenta_id = kCuentaMesa};

void BM_PagoEnMesaCredito(benchmark::State& state) {
  MesaMesero e;
  if (!e.abrir(0)) return tarvo::bench::saltar(state, "no se pudo preparar el entorno");
  // Handed over ready-made, so looking up the account is not timed. The total of 20 repeats the
  // one stored by MesaMesero::abrir.
  const tarvo::waiter::CuentaEncontrada cuenta{.id = kCuentaMesa, .total = 20, .estado_mesa = "ABIERTA"};
  for (auto _ : state) {
    auto tx = e.app.db()->transaccion();
    if (!tx) return state.SkipWithError("no se pudo abrir la transacción");
    auto l = tarvo::waiter::liquidarEnMesa(*tx, e.app, kPagoCredito, cuenta, "S1");
    // The commit is inside the timed part, and is not attempted when the settlement fails.
    if (!l || !tx->confirmar()) return state.SkipWithError("no se pudo liquidar");
    benchmark::DoNotOptimize(l->saldo);
  }
  // Starts at 0, so a failed count query also shows up as a mismatch below.
  int64_t pagos = 0;
  (void)e.app.db()->consultarFila("SELECT COUNT(*) FROM Pagos_Pedido", {},
                                  [&](const tarvo::bd::Fila& f) { pagos = f.entero(0); });
  // The database is new for this run, so the table must hold one payment per iteration: 1000
  // iterations, 1000 rows. A settlement that took the repeated reference 0102 for a duplicate
  // would be caught here.
  if (pagos != static_cast<int64_t>(state.iterations())) state.SkipWithError("faltan pagos");
}
BENCHMARK(BM_PagoEnMesaCredito)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PagoEnMesaCreditoCApi(benchmark::State& state) {
  MesaMesero e;
  if (!e.abrir(0)) return tarvo::bench::saltar(state, "no se pudo preparar el entorno");
  tarvo::bench::Crudo k;
  // A second connection to the file the app already has open, so these statements bypass the app's
  // own database layer.
  if (!k.abrir(e.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  // The SQL comes from the constants of the waiter and sale code, so a change there is followed
  // here, but the bindings below must then be adjusted by hand. Preparing before the loop leaves
  // only binding, stepping and committing in the figure.
  auto* cuenta = k.preparar(tarvo::waiter::kActualizarCuentaPagada);
  auto* cierre = k.preparar(tarvo::waiter::kCerrarCuentaPagada);
  auto* deuda = k.preparar(tarvo::waiter::kDeudaEnMesa);
  auto* pago = k.preparar(tarvo::pos::kInsertarPago);
  if (!cuenta || !cierre || !deuda || !pago) return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));
  using tarvo::bench::texto;
  const std::string id = kCuentaMesa;
  const std::string ahora = "2026-12-16T10:00:00-04:00";
  // Failures accumulate here without stopping the loop and are reported once it ends.
  bool ok = true;
  for (auto _ : state) {
    // The four writes commit together, as the settlement's do.
    ok &= sqlite3_exec(k.c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    texto(cuenta, 1, "PAGADA_EN_MESA");
    sqlite3_bind_double(cuenta, 2, 0);
    sqlite3_bind_double(cuenta, 3, 20);
    sqlite3_bind_double(cuenta, 4, 0);
    texto(cuenta, 5, "Luis");
    texto(cuenta, 6, "Luis");
    texto(cuenta, 7, id);
    ok &= tarvo::bench::paso(cuenta);
    texto(cierre, 1, ahora);
    texto(cierre, 2, id);
    ok &= tarvo::bench::paso(cierre);
    // The receivable and the payment each get a new id per iteration; a fixed one would repeat on
    // the second pass. Generating both is part of the timed work.
    texto(deuda, 1, tarvo::nuevoUUID());
    texto(deuda, 2, id);
    texto(deuda, 3, "S1");
    // The first eight characters of the account's id, here "bench-me".
    texto(deuda, 4, id.substr(0, 8));
    texto(deuda, 5, "Ana Pérez");
    // The whole total of 20 is bound in both places, as nothing is collected on credit.
    sqlite3_bind_double(deuda, 6, 20);
    sqlite3_bind_double(deuda, 7, 20);
    texto(deuda, 8, ahora);
    ok &= tarvo::bench::paso(deuda);
    texto(pago, 1, tarvo::nuevoUUID());
    texto(pago, 2, id);
    texto(pago, 3, "Crédito");
    sqlite3_bind_double(pago, 4, 20);
    texto(pago, 5, ahora);
    texto(pago, 6, "0102");
    texto(pago, 7, "");
    texto(pago, 8, "https://fotos.example/1.png");
    sqlite3_bind_int(pago, 9, 0);
    ok &= tarvo::bench::paso(pago);
    ok &= sqlite3_exec(k.c, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!ok) state.SkipWithError(sqlite3_errmsg(k.c));
}
BENCHMARK(BM_PagoEnMesaCreditoCApi)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
