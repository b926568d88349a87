// Finishing a sale of 10 lines not yet in the kitchen and 2 payments over a
// catalogue of 50,000 products, with no earlier sales and with 100,000, beside
// the same sale written apart with statements of its own through the bare C
// API in one transaction on the same kind of file: the floor any sale stands on.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "bench/json_crudo.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/aleatorio.h"
#include "pos/venta/finalizar_venta.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// Kept to ten so that the steps of productoDeLinea never wrap: i = 0 gives 17, i = 1 gives 5016
// and i = 9 gives 45008, still below kProductos, so no two lines share a product.
constexpr int kLineas = 10;
constexpr int kProductos = 50000;

// Line i's product, spread over the catalogue.
int productoDeLinea(int i) { return (i * 4999 + 17) % kProductos; }

// The sale's database: the schema, a catalogue of 50,000 products (each with
// a cloud id and a barcode) and the cashier.
bool preparar(tarvo::App& app, const std::string& ruta, int64_t ventas) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  // The app gets its pool here, and the rows below are written through that same pool.
  app.fijarDb(*db);
  // The cashier, the catalogue and the history share one transaction, so 50,000 products cost one
  // commit instead of one each.
  auto tx = (*db)->transaccion();
  // The id and name are repeated as constants further down: both benchmarks sell as u1, and
  // documentoRef writes Ana as the cashier's name. Change them together.
  if (!tx || !tx->ejecutar("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero')")) return false;
  for (int i = 0; i < kProductos; ++i)
    if (!tx->ejecutar("INSERT INTO Productos (id, id_pos, codigo_barras, nombre, precio_venta, activo) "
                      "VALUES (?, ?, ?, ?, ?, 1)",
                      {fmt::format("p{}", i), fmt::format("nube-{}", i), fmt::format("759{:09}", i),
                       fmt::format("Producto {}", i), 1.5 + i % 40}))
      return false;
  // Earlier sales with three lines each, a few hundred a day.
  if (ventas > 0 &&
      (!tx->ejecutar("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                     "INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, fecha_creacion, fecha_cierre) "
                     "SELECT 'hist-' || x, 'u1', 12.5, 'venta', 'cobrado', "
                     "strftime('%Y-%m-%dT%H:%M:%S-04:00', '2026-01-01', '+' || (x * 4) || ' minutes'), "
                     "strftime('%Y-%m-%dT%H:%M:%S-04:00', '2026-01-01', '+' || (x * 4) || ' minutes') FROM n",
                     {ventas}) ||
       !tx->ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                     "precio_unitario, impreso_cocina) SELECT p.id || '-' || k.value, p.id, 'p' || (k.value * 7), "
                     "'Producto', 1, 4, 1 FROM Pedidos p, json_each('[1,2,3]') k")))
    return false;
  // With ventas = 100,000 this commits orders four minutes apart, 360 a day over some 278 days,
  // and 300,000 lines on just p7, p14 and p21. With 0 it commits only the cashier and the
  // catalogue.
  return tx->confirmar().has_value();
}

// Ten lines not yet in the kitchen, named by local id, cloud id or barcode.
std::vector<tarvo::pos::ItemCarrito> lineas() {
  std::vector<tarvo::pos::ItemCarrito> v;
  for (int i = 0; i < kLineas; ++i) {
    const int p = productoDeLinea(i);
    tarvo::pos::ItemCarrito l;
    l.producto_id = i % 3 == 0 ? fmt::format("p{}", p) : i % 3 == 1 ? fmt::format("nube-{}", p)
                  : fmt::format("759{:09}", p);
    l.nombre = fmt::format("Producto {}", p);
    l.cantidad = 2;
    // Same formula as the catalogue's precio_venta, so the cart agrees with the stored price:
    // product 17 costs 1.5 + 17 = 18.5.
    l.precio_unitario = 1.5 + p % 40;
    l.descuento = i % 3 == 0 ? 0.5 : 0;
    v.push_back(l);
  }
  return v;
}

double totalDe(const std::vector<tarvo::pos::ItemCarrito>& ls) {
  double t = 0;
  for (const auto& l : ls) t += l.cantidad * l.precio_unitario - l.descuento;
  return t;
}

void BM_FinalizarVenta(benchmark::State& state) {
  // Declared before the app so that it is destroyed after it: the folder object outlives the app
  // whose database file is inside.
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!preparar(app, dir / "tarvo_pos.db", state.range(0))) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  // The cart, the total and the payments are built once, ahead of the loop, so the timing holds
  // the sale alone.
  const auto ls = lineas();
  const double total = totalDe(ls);
  std::vector<tarvo::pos::Pago> pagos(2);
  pagos[0].tipo_pago = "Efectivo USD";
  // The two amounts must add up to the total: 268 in cash and 10 by Pago Móvil for a sale of 278.
  pagos[0].monto = total - 10;
  pagos[1].tipo_pago = "Pago Móvil";
  pagos[1].monto = 10;
  pagos[1].referencia = "123456";
  for (auto _ : state) {
    // The customer's data, the total and the 40, 1.5 and 0 at the end repeat what BM_VentaCApi
    // binds as rate, tip and discount. A change on one side has to be made on the other, or the
    // two stop measuring the same sale.
    auto r = tarvo::pos::FinalizarVenta(app, "", "S1", "u1", "", "Luisa", "V-1", "0414", "", ls, pagos, total, total,
                                        40, 1.5, 0);
    // A sale that fails early would count as a very fast one, so the first error ends the run.
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
// The argument is the number of earlier sales that preparar writes. Setup is repeated whenever the
// library calls the function again, so each repetition starts from a new file.
BENCHMARK(BM_FinalizarVenta)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

using tarvo::bench::Crudo;
using tarvo::bench::paso;
using tarvo::bench::texto;

// The sale as a careful engineer would write it against the same schema,
// with statements of its own on one connection opened with the pool's
// pragmas: the settings, each line's product by its id, cloud id or barcode
// (their indexes), then in one transaction the cashier, the order (new or
// finished again), its lines and payments replaced, its receivable looked
// up by the order index, and the sale's document for the cloud written as
// JSON text and queued.
constexpr const char* kRefAjustes =
    "SELECT IFNULL(tasa_bcv_nube, 0) + IFNULL(puntos_ajuste, 0), IFNULL(zona_horaria, '') FROM Configuracion_Local "
    "WHERE id = 1";
// One bound value serves the three searches, and LIMIT 1 ends the query at the first match. A
// local id such as p17 is found by the first arm, while a barcode has to go through the two arms
// before its own.
constexpr const char* kRefProducto =
    "SELECT id, nombre, precio_venta FROM Productos WHERE id = ?1 UNION ALL "
    "SELECT id, nombre, precio_venta FROM Productos WHERE id_pos = ?1 UNION ALL "
    "SELECT id, nombre, precio_venta FROM Productos WHERE codigo_barras = ?1 LIMIT 1";
// Here u1 exists already, so the conflict arm is taken and the statement costs a look-up without
// changing the row.
constexpr const char* kRefCajero =
    "INSERT INTO Usuarios (id, nombre, rol) VALUES (?1, 'Cajero', 'cajero') ON CONFLICT(id) DO NOTHING";
constexpr const char* kRefNombreCajero = "SELECT nombre FROM Usuarios WHERE id = ?";
// Numbered parameters let 13 binds feed both arms, with ?13 as opening and closing time of a new
// order. On conflict the opening time, branch, cashier and type stay as they were. The benchmark
// gives each sale a new id, so it runs the insert arm.
constexpr const char* kRefPedido =
    "INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, cliente_cedula, cliente_telefono, "
    "mesero_nombre, total, propina, tasa_bcv, descuento, tipo, estado, fecha_creacion, fecha_cierre) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'venta_rapida', 'cobrado', ?13, ?13) "
    "ON CONFLICT(id) DO UPDATE SET estado = 'cobrado', total = ?9, propina = ?10, tasa_bcv = ?11, descuento = ?12, "
    "fecha_cierre = ?13, cliente_id = ?4, nombre_eventual = ?5, cliente_cedula = ?6, cliente_telefono = ?7, "
    "mesero_nombre = ?8";
// Runs before the inserts so that finishing an order again replaces its lines instead of adding to
// them. For a new id it finds nothing and costs only the search.
constexpr const char* kRefQuitarLineas = "DELETE FROM Detalles_Pedido WHERE pedido_id = ?";
constexpr const char* kRefLinea =
    "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
    "descuento, impreso_cocina, notas) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '')";
constexpr const char* kRefQuitarPagos = "DELETE FROM Pagos_Pedido WHERE pedido_id = ?";
constexpr const char* kRefPago =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, cuenta_receptora_alias, "
    "comprobante_url, verificado) VALUES (?, ?, ?, ?, ?, ?, '', '', 0)";
// The id it may find is not read afterwards; the statement is there for the cost of the search.
constexpr const char* kRefCuenta = "SELECT id FROM Cuentas_Por_Cobrar WHERE pedido_id = ? LIMIT 1";
// Queued in the transaction that writes the order, so the sale and its outbox row are committed
// together or not at all.
constexpr const char* kRefEncolar =
    "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, 'ventas_facturas', 'UPSERT', ?)";

// A cart line after its look-up: producto holds the id read from Productos, so nube-5016 has
// become p5016, while name, quantity, price and discount come from the cart.
struct LineaRef {
  std::string producto, nombre;
  double cantidad = 0, precio = 0, descuento = 0;
};

// The cloud's document of the sale: the invoice, its lines, its payments.
std::string documentoRef(const std::string& id, const std::string& fecha, double total,
                         const std::vector<LineaRef>& ls, const std::vector<tarvo::pos::Pago>& pagos) {
  namespace j = tarvo::bench::json;
  // The text is appended piece by piece to a single string, with the keys of each object in
  // alphabetical order.
  std::string s = "{";
  j::clave(s, "detalles");
  s += '[';
  for (std::size_t i = 0; i < ls.size(); ++i) {
    const auto& l = ls[i];
    s += i ? ",{" : "{";
    j::clave(s, "cantidad");
    j::numero(s, l.cantidad);
    if (l.descuento != 0) {
      j::clave(s, "descuento");
      j::numero(s, l.descuento);
    }
    j::clave(s, "id_pos");
    j::texto(s, tarvo::nuevoUUID());
    j::clave(s, "nombre_producto");
    j::texto(s, l.nombre);
    j::clave(s, "precio_unitario");
    j::numero(s, l.precio);
    j::clave(s, "producto_id_pos");
    j::texto(s, l.producto);
    j::clave(s, "total");
    // A discount larger than the line's amount gives 0, not a negative total.
    j::numero(s, std::max(0.0, l.cantidad * l.precio - l.descuento));
    s += '}';
  }
  s += ']';
  j::clave(s, "factura");
  s += '{';
  // Constants equal to the values bound to the order, so the queued document tells of the same
  // customer as the row.
  const std::pair<const char*, std::string> textos[] = {
      {"cajero_nombre", "Ana"}, {"cliente_cedula", "V-1"}, {"cliente_id", ""}, {"cliente_nombre", "Luisa"},
      {"cliente_telefono", "0414"}};
  for (const auto& [k, v] : textos) {
    j::clave(s, k);
    j::texto(s, v);
  }
  j::clave(s, "descuento");
  j::numero(s, 0);
  j::clave(s, "fecha_venta");
  j::texto(s, fecha);
  j::clave(s, "id_pos");
  j::texto(s, id);
  j::clave(s, "mesero_nombre");
  j::texto(s, "");
  j::clave(s, "numero_documento");
  // The first eight characters of the UUID, which is its first group, before the hyphen.
  j::texto(s, id.substr(0, 8));
  j::clave(s, "propina");
  j::numero(s, 1.5);
  j::clave(s, "sede_id");
  j::texto(s, "S1");
  j::clave(s, "tasa_bcv");
  j::numero(s, 40);
  j::clave(s, "total");
  j::numero(s, total);
  j::clave(s, "usuario_id");
  j::texto(s, "u1");
  s += "},";
  j::clave(s, "pagos");
  s += '[';
  for (std::size_t i = 0; i < pagos.size(); ++i) {
    s += i ? ",{" : "{";
    j::clave(s, "id_pos");
    j::texto(s, tarvo::nuevoUUID());
    j::clave(s, "monto");
    j::numero(s, pagos[i].monto);
    if (!pagos[i].referencia.empty()) {
      j::clave(s, "referencia");
      j::texto(s, pagos[i].referencia);
    }
    j::clave(s, "tipo_pago");
    j::texto(s, pagos[i].tipo_pago);
    s += '}';
  }
  s += "]}";
  return s;
}

void BM_VentaCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  {
    tarvo::App app(nullptr, nullptr);
    if (!preparar(app, ruta, state.range(0))) return tarvo::bench::saltar(state, "no se pudo preparar la base");
    // The pool that filled the file is closed and the app destroyed before the bare connection
    // opens, so the measured sales run with that connection alone.
    app.db()->cerrar();
  }
  Crudo k;
  if (!k.abrir(ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  // Statements are prepared once, outside the loop; an iteration only binds, steps and resets
  // them.
  auto* ajustes = k.preparar(kRefAjustes);
  auto* producto = k.preparar(kRefProducto);
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* nombreCajero = k.preparar(kRefNombreCajero);
  auto* cajero = k.preparar(kRefCajero);
  auto* pedido = k.preparar(kRefPedido);
  auto* quitarLineas = k.preparar(kRefQuitarLineas);
  auto* linea = k.preparar(kRefLinea);
  auto* quitarPagos = k.preparar(kRefQuitarPagos);
  auto* pago = k.preparar(kRefPago);
  auto* cuenta = k.preparar(kRefCuenta);
  auto* encolar = k.preparar(kRefEncolar);
  auto* confirmar = k.preparar("COMMIT");
  // A failed prepare leaves a null statement, so one pass over them all here stands in for a check
  // after each call.
  for (auto* x : k.s)
    if (!x) return tarvo::bench::saltar(state, "no se pudo preparar una sentencia");

  const auto carrito = lineas();
  const double total = totalDe(carrito);
  std::vector<tarvo::pos::Pago> pagos(2);
  pagos[0].tipo_pago = "Efectivo USD";
  pagos[0].monto = total - 10;
  pagos[1].tipo_pago = "Pago Móvil";
  pagos[1].monto = 10;
  pagos[1].referencia = "123456";
  for (auto _ : state) {
    // A new id on each pass keeps every sale on the insert path; the file grows by one order, ten
    // lines, two payments and one outbox row per iteration.
    const std::string id = tarvo::nuevoUUID();
    // ok is joined with &=, which does not short-circuit, so every later step still runs and one
    // failure is remembered until the end of the sale.
    bool ok = sqlite3_step(ajustes) == SQLITE_ROW;
    const double tasa = sqlite3_column_double(ajustes, 0);
    // The rate read is not used, since the order binds 40; this keeps the compiler from dropping
    // the read.
    benchmark::DoNotOptimize(tasa);
    sqlite3_reset(ajustes);
    std::vector<LineaRef> ls;
    ls.reserve(carrito.size());
    for (const auto& l : carrito) {
      texto(producto, 1, l.producto_id);
      ok &= sqlite3_step(producto) == SQLITE_ROW;
      // The id is copied into the LineaRef before the reset, because SQLite's column text does not
      // survive it. The reset is also what lets the next line bind the statement again.
      ls.push_back({tarvo::bench::columna(producto, 0), l.nombre, l.cantidad, l.precio_unitario, l.descuento});
      sqlite3_reset(producto);
    }
    // The sale's second, once the write lock is held.
    ok &= paso(empezar);
    // Taking four hours off and formatting as UTC gives the wall clock at -04:00: 02:30 UTC
    // becomes 22:30 of the day before, and the written offset keeps it the same instant. The text
    // is 25 characters, so it fits in fecha with its terminator.
    const std::time_t t = std::time(nullptr) - 4 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char fecha[32];
    std::strftime(fecha, sizeof fecha, "%Y-%m-%dT%H:%M:%S-04:00", &tm);
    texto(nombreCajero, 1, "u1");
    ok &= paso(nombreCajero);
    texto(cajero, 1, "u1");
    ok &= paso(cajero);
    // The order of this array is the order of ?1 to ?8 in kRefPedido, shifted by one because
    // SQLite counts parameters from 1.
    const std::string ps[] = {id, "S1", "u1", "", "Luisa", "V-1", "0414", ""};
    for (int i = 0; i < 8; ++i) texto(pedido, i + 1, ps[i]);
    sqlite3_bind_double(pedido, 9, total);
    sqlite3_bind_double(pedido, 10, 1.5);
    sqlite3_bind_double(pedido, 11, 40);
    sqlite3_bind_double(pedido, 12, 0);
    texto(pedido, 13, fecha);
    ok &= paso(pedido);
    texto(quitarLineas, 1, id);
    ok &= paso(quitarLineas);
    for (const auto& l : ls) {
      texto(linea, 1, tarvo::nuevoUUID());
      texto(linea, 2, id);
      texto(linea, 3, l.producto);
      texto(linea, 4, l.nombre);
      sqlite3_bind_double(linea, 5, l.cantidad);
      sqlite3_bind_double(linea, 6, l.precio);
      sqlite3_bind_double(linea, 7, l.descuento);
      ok &= paso(linea);
    }
    texto(quitarPagos, 1, id);
    ok &= paso(quitarPagos);
    for (const auto& p : pagos) {
      texto(pago, 1, tarvo::nuevoUUID());
      texto(pago, 2, id);
      texto(pago, 3, p.tipo_pago);
      sqlite3_bind_double(pago, 4, p.monto);
      texto(pago, 5, fecha);
      texto(pago, 6, p.referencia);
      ok &= paso(pago);
    }
    texto(cuenta, 1, id);
    ok &= paso(cuenta);
    texto(encolar, 1, tarvo::nuevoUUID());
    // The document is built while the transaction is open, so writing the JSON counts in the
    // sale's time and in how long the write lock is held.
    texto(encolar, 2, documentoRef(id, fecha, total, ls, pagos));
    ok &= paso(encolar);
    ok &= paso(confirmar);
    if (!ok) return state.SkipWithError(sqlite3_errmsg(k.c));
  }
}
// Same arguments, unit and repetitions as BM_FinalizarVenta, so the results can be compared row by
// row.
BENCHMARK(BM_VentaCApi)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
