// Finishing a sale of 10 lines not yet in the kitchen and 2 payments over a
// catalogue of 50,000 products, with no earlier sales and with 100,000, beside
// the same look-ups and statements stepped through the bare C API in one
// transaction on the same kind of file: the floor any sale stands on.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/aleatorio.h"
#include "pos/resolucion/resolver_producto.h"
#include "pos/venta/finalizar_venta.h"
#include "pos/venta/sentencias_venta.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

constexpr int kLineas = 10;
constexpr int kProductos = 50000;

// Line i's product, spread over the catalogue.
int productoDeLinea(int i) { return (i * 4999 + 17) % kProductos; }

// The sale's database: the schema, a catalogue of 50,000 products (each with
// a cloud id and a barcode) and the cashier.
bool preparar(tarvo::App& app, const std::string& ruta, int64_t ventas) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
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
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  if (!preparar(app, dir / "tarvo_pos.db", state.range(0))) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  const auto ls = lineas();
  const double total = totalDe(ls);
  std::vector<tarvo::pos::Pago> pagos(2);
  pagos[0].tipo_pago = "Efectivo USD";
  pagos[0].monto = total - 10;
  pagos[1].tipo_pago = "Pago Móvil";
  pagos[1].monto = 10;
  pagos[1].referencia = "123456";
  for (auto _ : state) {
    auto r = tarvo::pos::FinalizarVenta(app, "", "S1", "u1", "", "Luisa", "V-1", "0414", "", ls, pagos, total, total,
                                        40, 1.5, 0);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
BENCHMARK(BM_FinalizarVenta)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

using tarvo::bench::Crudo;
using tarvo::bench::paso;
using tarvo::bench::texto;

// Every statement the sale runs (the same texts; the line, product and
// outbox ones as their writers have them), with the same values, on one
// connection opened with the pool's pragmas; the document's text is made
// once.
void BM_VentaCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  {
    tarvo::App app(nullptr, nullptr);
    if (!preparar(app, ruta, state.range(0))) return tarvo::bench::saltar(state, "no se pudo preparar la base");
    app.db()->cerrar();
  }
  Crudo k;
  if (!k.abrir(ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  auto* ajustes = k.preparar(tarvo::pos::kAjustesVenta);
  auto* producto = k.preparar(tarvo::pos::kResolverPorIdentificador);
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* cajero = k.preparar(tarvo::pos::kNombreCajero);
  auto* asegurar = k.preparar(tarvo::pos::kAsegurarCajero);
  auto* pedido = k.preparar(tarvo::pos::kGuardarPedido);
  auto* borrarLineas = k.preparar(tarvo::pos::kBorrarLineas);
  auto* linea = k.preparar(
      "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
      "descuento, impreso_cocina, notas) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto* borrarPagos = k.preparar(tarvo::pos::kBorrarPagos);
  auto* pago = k.preparar(tarvo::pos::kInsertarPago);
  auto* cuenta = k.preparar(tarvo::pos::kBuscarCuenta);
  auto* encolar = k.preparar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)");
  auto* confirmar = k.preparar("COMMIT");
  for (auto* x : k.s)
    if (!x) return tarvo::bench::saltar(state, "no se pudo preparar una sentencia");

  const auto ls = lineas();
  const double total = totalDe(ls);
  const std::string fecha = "2026-12-15T14:05:00-04:00";
  const std::string documento(1900, 'x');  // about the size of this sale's document
  for (auto _ : state) {
    const std::string id = tarvo::nuevoUUID();
    bool ok = paso(ajustes);
    for (const auto& l : ls) {
      texto(producto, 1, l.producto_id);
      ok &= paso(producto);
    }
    ok &= paso(empezar);
    texto(cajero, 1, "u1");
    ok &= paso(cajero);
    texto(asegurar, 1, "u1");
    texto(asegurar, 2, "Ana");
    ok &= paso(asegurar);
    const std::string ps[] = {id, "S1", "u1", "", "Luisa", "V-1", "0414", ""};
    for (int i = 0; i < 8; ++i) texto(pedido, i + 1, ps[i]);
    sqlite3_bind_double(pedido, 9, total);
    sqlite3_bind_double(pedido, 10, 0);
    sqlite3_bind_double(pedido, 11, 40);
    sqlite3_bind_double(pedido, 12, 1.5);
    texto(pedido, 13, fecha);
    texto(pedido, 14, fecha);
    ok &= paso(pedido);
    texto(borrarLineas, 1, id);
    ok &= paso(borrarLineas);
    for (const auto& l : ls) {
      texto(linea, 1, tarvo::nuevoUUID());
      texto(linea, 2, id);
      texto(linea, 3, l.producto_id);
      texto(linea, 4, l.nombre);
      sqlite3_bind_double(linea, 5, l.cantidad);
      sqlite3_bind_double(linea, 6, l.precio_unitario);
      sqlite3_bind_double(linea, 7, l.descuento);
      sqlite3_bind_int64(linea, 8, 0);
      texto(linea, 9, "");
      ok &= paso(linea);
    }
    texto(borrarPagos, 1, id);
    ok &= paso(borrarPagos);
    for (int i = 0; i < 2; ++i) {
      texto(pago, 1, tarvo::nuevoUUID());
      texto(pago, 2, id);
      texto(pago, 3, i == 0 ? "Efectivo USD" : "Pago Móvil");
      sqlite3_bind_double(pago, 4, i == 0 ? total - 10 : 10);
      texto(pago, 5, fecha);
      texto(pago, 6, i == 0 ? "" : "123456");
      texto(pago, 7, "");
      texto(pago, 8, "");
      sqlite3_bind_int64(pago, 9, 0);
      ok &= paso(pago);
    }
    texto(cuenta, 1, id);
    texto(cuenta, 2, id);
    ok &= paso(cuenta);
    texto(encolar, 1, tarvo::nuevoUUID());
    texto(encolar, 2, "ventas_facturas");
    texto(encolar, 3, "UPSERT");
    texto(encolar, 4, documento);
    ok &= paso(encolar);
    texto(encolar, 1, tarvo::nuevoUUID());
    texto(encolar, 2, "pos_cuentas_abiertas?id=eq." + id);
    texto(encolar, 3, "DELETE");
    texto(encolar, 4, "{}");
    ok &= paso(encolar);
    ok &= paso(confirmar);
    if (!ok) return state.SkipWithError(sqlite3_errmsg(k.c));
  }
}
BENCHMARK(BM_VentaCApi)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
