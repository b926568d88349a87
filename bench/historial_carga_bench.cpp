// The history listing of 1,000 sales (two payments each, the methods of the
// whole page read in one statement) on an idle till and while 8 threads
// finish sales on the same database, beside its bare reference: the same
// two statements stepped through the C API on one connection.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "bench/ventas_historial.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "pos/historial/historial.h"
#include "pos/venta/finalizar_venta.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// Equal to the LIMIT in kPrincipal: with more sales than this, the bare reference would stop at
// 1,000.
constexpr int kVentas = 1000;

bool poblar(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  // The seller threads sell 'p1' as user 'u1', so both rows must be there before they start.
  if (!tx->ejecutar("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')") ||
      !tx->ejecutar("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('p1', 'Arepa', 2, 1)"))
    return false;
  for (int i = 0; i < kVentas; ++i) {
    // Days stay within 1 to 28 and hours within 8 to 19, so every stamp is valid. Sale 30 gets
    // 2026-03-03T14:30.
    const std::string f = fmt::format("2026-03-{:02}T{:02}:{:02}:00-04:00", 1 + i % 28, 8 + i % 12, i % 60);
    if (!tarvo::bench::guardarVentaConDosPagos(*tx, i, f)) return false;
  }
  return tx->confirmar().has_value();
}

// Sellers finishing one-line sales until told to stop.
class Vendedores {
 public:
  // The threads keep `this` and a reference to the app, so the app must outlive this object. With
  // n = 0 no thread starts, which is the idle case.
  Vendedores(tarvo::App& app, int n) {
    for (int i = 0; i < n; ++i)
      hilos_.emplace_back([this, &app] {
        // Each thread builds its line and payment once and sends them again for every sale: one
        // unit at 2, paid with 2, matching the totals passed below.
        tarvo::pos::ItemCarrito l;
        l.producto_id = "p1";
        l.nombre = "Arepa";
        l.cantidad = 1;
        l.precio_unitario = 2;
        l.impreso_cocina = true;
        tarvo::pos::Pago p;
        p.tipo_pago = "Efectivo USD";
        p.monto = 2;
        // The flag is read between sales, so one already begun runs to its end. Results are
        // dropped: a sale that fails does not stop the load.
        while (!parar_)
          (void)tarvo::pos::FinalizarVenta(app, "", "S1", "u1", "", "Luisa", "", "", "", {l}, {p}, 2, 2, 40, 0, 0);
      });
  }
  ~Vendedores() {
    // Must come before the joins, which would otherwise wait for ever.
    parar_ = true;
    for (auto& h : hilos_) h.join();
  }

 private:
  // Atomic because the sellers read it while another thread sets it. Declared before the threads
  // so that it is initialised when the first one starts.
  std::atomic<bool> parar_{false};
  std::vector<std::thread> hilos_;
};

void listar(benchmark::State& state, int vendedores) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!poblar(app, dir / "tarvo_pos.db")) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  auto primera = tarvo::pos::ObtenerHistorialVentas(app, "", "");
  // Counted before the sellers start, because from then on the number of sales may grow. For the
  // same reason the loop checks only for errors.
  if (!primera || nlohmann::json::parse(primera->texto).size() != kVentas)
    return tarvo::bench::saltar(state, "el historial no dio 1000 ventas");
  // Declared after the app and the folder, so the sellers are stopped and joined before either is
  // destroyed, on an early return too.
  Vendedores v(app, vendedores);
  for (auto _ : state) {
    auto r = tarvo::pos::ObtenerHistorialVentas(app, "", "");
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
    benchmark::DoNotOptimize(r->texto.size());
  }
}

void BM_HistorialMilEnReposo(benchmark::State& state) { listar(state, 0); }
// Wall time, because a listing that waits for the sellers uses little processor time while it
// waits.
BENCHMARK(BM_HistorialMilEnReposo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

void BM_HistorialMilConOchoVendedores(benchmark::State& state) { listar(state, 8); }
BENCHMARK(BM_HistorialMilConOchoVendedores)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// Fourteen columns, the count read in the loop below, with the sale's id first because the loop
// takes it from column 0.
constexpr const char* kPrincipal =
    "SELECT p.id, COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion) AS fecha, IFNULL(p.nombre_eventual, ''), "
    "IFNULL(p.mesero_nombre, ''), IFNULL(u.nombre, 'Desconocido'), p.total, IFNULL(p.descuento, 0), "
    "IFNULL(p.propina, 0), IFNULL(p.tasa_bcv, 1.0), IFNULL(p.estado, ''), IFNULL(p.estado_mesa, ''), "
    "IFNULL(p.cliente_cedula, ''), IFNULL(p.cliente_telefono, ''), IFNULL(p.nota, '') FROM Pedidos p LEFT JOIN "
    "Usuarios u ON u.id = p.usuario_id WHERE (p.estado != 'abierto' OR p.estado_mesa = 'PAGADA_EN_MESA') "
    "ORDER BY fecha DESC LIMIT 1000";
// json_each turns one bound text into a list of ids, so a single prepared statement serves a page
// of any size. Grouping gives each method once per sale, and MIN(rowid) puts them in the order
// they were first stored.
constexpr const char* kMetodos =
    "SELECT pedido_id, tipo_pago FROM Pagos_Pedido WHERE pedido_id IN (SELECT value FROM json_each(?)) "
    "AND IFNULL(tipo_pago, '') != '' GROUP BY pedido_id, tipo_pago ORDER BY pedido_id, MIN(rowid)";

void BM_HistorialMilCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  const std::string ruta = dir / "tarvo_pos.db";
  if (!poblar(app, ruta)) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::bench::Crudo k;
  if (!k.abrir(ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  auto* s = k.preparar(kPrincipal);
  auto* m = k.preparar(kMetodos);
  if (!s || !m) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  for (auto _ : state) {
    // Grows into a JSON array of the page's ids: for sales a and b it becomes ["a","b"].
    std::string ids = "[";
    std::size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < 14; ++c) bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
      // A length above 1 means an id already follows the bracket, so a comma is due.
      if (ids.size() > 1) ids += ',';
      ids += '"';
      // Copied at once, as the pointer is good only until the next step or reset.
      ids += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      ids += '"';
    }
    sqlite3_reset(s);
    ids += ']';
    // Bound again on each pass because the list is rebuilt. This needs the reset below from the
    // pass before, since SQLite rejects a bind on a statement still being stepped.
    tarvo::bench::texto(m, 1, ids);
    while (sqlite3_step(m) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(m, 1));
    sqlite3_reset(m);
    benchmark::DoNotOptimize(bytes);
  }
}
// Timed by the wall clock like the two listings, so the figures can be compared.
BENCHMARK(BM_HistorialMilCApi)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

}  // namespace
