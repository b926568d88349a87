// The cloud's voided and changed sales brought back by a full pull over a
// till of 100,000 orders: 100 voided, 50 changed of 20 lines and 3 payments
// each. Beside it, the same two reads through bare libcurl, their parse and
// the same statements through the bare C API in one transaction.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/base_cuentas.h"
#include "bench/curl_crudo.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "sync/bajada/sentencias_ventas_nube.h"
#include "sync/bajada/ventas_nube.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace {

namespace cuentas = tarvo::bench::cuentas;
using tarvo::bench::Crudo;
using tarvo::bench::paso;
using tarvo::bench::texto;
using Json = nlohmann::json;

// Company and branch are written in the invoices and repeated in the filters of base(), so both
// uses must agree or the reads come back empty.
constexpr const char* kEmpresa = "emp-1";
constexpr const char* kSede = "S1";
// Equal to the limit=100 of anuladas(), as kCambiadas is to the limit=50 of cambiadas(). Raising
// either count without its limit would leave sales unread and fail the checks in the loops.
constexpr int kAnuladas = 100;
constexpr int kCambiadas = 50;
constexpr int kLineas = 20;
constexpr int kPagos = 3;

// The back office's copy of the till's sales: the first 100 orders voided,
// the next 50 changed.
struct Nube {
  tarvo::nube_local::NubeLocal nube;
  std::string token;
  bool lista = false;

  // Tables come first, then the rows are built in memory and inserted, and only then does the
  // server start.
  Nube() {
    for (const char* t : {"ventas_facturas", "ventas_pagos", "ventas_detalles", "productos"}) nube.crearTabla(t);
    Json productos = Json::array(), facturas = Json::array(), pagos = Json::array(), lineas = Json::array();
    // The changed lines name p0 to p19, and their read embeds each product's name, so those
    // products have to exist here.
    for (int k = 0; k < cuentas::kProductosCuenta; ++k)
      productos.push_back({{"id", fmt::format("p{}", k)}, {"nombre", fmt::format("Producto {}", k)}});
    // id_pos comes from the helper that names the till's orders, which ties an invoice to an order
    // already in the copied base. The total of 61.5 is three payments of 20.5.
    auto factura = [&](const std::string& id, int pedido, bool activa) {
      facturas.push_back({{"id", id}, {"id_pos", cuentas::idPedido(pedido)}, {"empresa_id", kEmpresa},
                          {"sede_id", kSede}, {"estado_activo", activa}, {"total", 61.5}, {"descuento", 1},
                          {"propina", 2}, {"updated_at", fmt::format("2026-11-10T10:{:02}:00Z", pedido % 60)}});
    };
    for (int i = 0; i < kAnuladas; ++i) factura(fmt::format("fa-{}", i), i, false);
    // Changed sales start where the voided ones end: fc-0 is order 100 and fc-49 is order 149, so
    // no order is both voided and changed.
    for (int i = 0; i < kCambiadas; ++i) {
      const std::string id = fmt::format("fc-{}", i);
      factura(id, kAnuladas + i, true);
      for (int k = 0; k < kPagos; ++k)
        pagos.push_back({{"id", fmt::format("{}-g{}", id, k)}, {"factura_id", id}, {"id_pos", fmt::format("{}-g{}", id, k)},
                         {"tipo_pago", k ? "Zelle" : "Efectivo USD"}, {"monto", 20.5}, {"referencia", "0042"},
                         {"verificado", true}});
      for (int k = 0; k < kLineas; ++k)
        lineas.push_back({{"id", fmt::format("{}-d{}", id, k)}, {"factura_id", id}, {"id_pos", fmt::format("{}-d{}", id, k)},
                          {"producto_id", fmt::format("p{}", k)}, {"cantidad", 1 + k % 3}, {"precio_unitario", 1.5},
                          {"descuento", 0}});
    }
    nube.insertar("productos", productos);
    nube.insertar("ventas_facturas", facturas);
    nube.insertar("ventas_pagos", pagos);
    nube.insertar("ventas_detalles", lineas);
    // A failed start shows only in this flag, so both benchmarks look at it before they use the
    // address or the token.
    lista = nube.iniciar().has_value();
    token = nube.emitirSesion("u1").access_token;
  }

  // The two reads of a full pull, as the step sends them.
  std::string base() const {
    return nube.url() + "/rest/v1/ventas_facturas?empresa_id=eq." + kEmpresa + "&sede_id=eq." + kSede;
  }
  std::string anuladas() const {
    return base() + "&estado_activo=is.false&select=id_pos&order=updated_at.desc&limit=100";
  }
  std::string cambiadas() const {
    // Payments, lines and product names are embedded in the select, so one GET brings the 50 sales
    // whole, without a request per sale.
    return base() +
           "&estado_activo=is.true&select=id,id_pos,total,descuento,propina,"
           "ventas_pagos(id_pos,tipo_pago,monto,referencia,cuenta_receptora_alias,comprobante_url,verificado),"
           "ventas_detalles(id_pos,producto_id,cantidad,precio_unitario,descuento,productos(nombre))"
           "&order=updated_at.desc&limit=50";
  }
};

// Built on the first call and kept until the process ends, so both benchmarks and all their
// repetitions read the same server and rows.
Nube& nube() {
  static Nube n;
  return n;
}

void BM_VentasNubeBajadaCompleta(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::pruebas::CarpetaTemporal dir;
  Crudo k;
  const std::string ruta = dir / "tarvo_pos.db";
  // copiarBase answers with an error text, empty when it worked, which is handed on to abrirAppEn
  // together with the state; a null app then ends the run.
  auto app = cuentas::abrirAppEn(state, ruta, cuentas::copiarBase(ruta, k));
  if (!app) return;
  // Credentials are kept in a file of the temporary folder, set before the till is linked to the
  // local cloud.
  tarvo::fijarAlmacenCredenciales(*app, tarvo::credenciales::almacenArchivo(dir / "credenciales.json"));
  if (!app->db()->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? WHERE id = 1",
                           {nube().nube.url(), nube().nube.clave(), kSede}))
    return tarvo::bench::saltar(state, "no se pudo enlazar la caja");
  tarvo::http::Cliente cliente(std::chrono::seconds(8));
  std::string token = nube().token;
  for (auto _ : state) {
    auto r = tarvo::sync::bajada::reflejarVentasNube(*app, cliente, token, kEmpresa, kSede, "");
    // The base is not restored between passes, so from the second on the orders are already voided
    // and changed. The step must still report 100 and 50, or the passes would not be doing equal
    // work.
    if (!r.leidas || r.anuladas != kAnuladas || r.modificadas != kCambiadas)
      return state.SkipWithError("el paso no aplicó todas las ventas");
  }
}
// Real time, because much of a pull is spent waiting on HTTP, which the thread's CPU time would
// leave out.
BENCHMARK(BM_VentasNubeBajadaCompleta)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same reads on fresh libcurl handles, parsed by the same library, and
// the statements stepped on one connection in one transaction.
void BM_RefVentasNubeCurlCApi(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::pruebas::CarpetaTemporal dir;
  Crudo k;
  if (auto e = cuentas::copiarBase(dir / "tarvo_pos.db", k); !e.empty()) return tarvo::bench::saltar(state, e.c_str());
  // These are the sync step's own SQL constants, so both benchmarks run the same statements and
  // differ in the code around them.
  auto* anular = k.preparar(tarvo::sync::bajada::kVentaNubeAnular);
  auto* buscar = k.preparar(tarvo::sync::bajada::kVentaNubeBuscar);
  auto* actualizar = k.preparar(tarvo::sync::bajada::kVentaNubeActualizarPedido);
  auto* locales = k.preparar(tarvo::sync::bajada::kVentaNubePagosLocales);
  auto* borrarPago = k.preparar(tarvo::sync::bajada::kVentaNubeBorrarPago);
  auto* pago = k.preparar(tarvo::sync::bajada::kVentaNubeInsertarPago);
  auto* borrarLineas = k.preparar(tarvo::sync::bajada::kVentaNubeBorrarLineas);
  auto* linea = k.preparar(tarvo::sync::bajada::kVentaNubeInsertarLinea);
  const std::string clave = nube().nube.clave(), token = nube().token;
  // Three of the statements take the till's order id first and the cloud's invoice id in both
  // other places.
  auto tres = [](sqlite3_stmt* s, const std::string& a, const std::string& b) {
    texto(s, 1, a);
    texto(s, 2, b);
    texto(s, 3, b);
  };
  for (auto _ : state) {
    std::string cuerpoAnuladas, cuerpoCambiadas;
    // Both answers are in memory before the transaction opens, so the write lock is never held
    // while waiting on the network.
    if (tarvo::bench::enviar("GET", nube().anuladas(), clave, token, "", cuerpoAnuladas) != 200 ||
        tarvo::bench::enviar("GET", nube().cambiadas(), clave, token, "", cuerpoCambiadas) != 200)
      return state.SkipWithError("lectura fallida");
    for (const Json& f : Json::parse(cuerpoAnuladas)) {
      texto(anular, 1, f["id_pos"].get<std::string>());
      paso(anular);
    }
    // Parsed ahead of BEGIN for the same reason, and kept in a variable because its size is
    // checked after the commit.
    const Json ventas = Json::parse(cuerpoCambiadas);
    sqlite3_exec(k.c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Json& v : ventas) {
      const std::string id = v["id"], idPos = v["id_pos"];
      tres(buscar, idPos, id);
      paso(buscar);
      // The fixture writes discount and tip as whole numbers; get<double> converts them, so the
      // binds do not depend on how the JSON spelled them.
      sqlite3_bind_double(actualizar, 1, v["total"].get<double>());
      sqlite3_bind_double(actualizar, 2, v["descuento"].get<double>());
      sqlite3_bind_double(actualizar, 3, v["propina"].get<double>());
      texto(actualizar, 4, "2026-11-10T10:00:00-04:00");
      texto(actualizar, 5, idPos);
      texto(actualizar, 6, id);
      texto(actualizar, 7, id);
      paso(actualizar);
      // The ids are gathered first and the rows deleted after the reset, so no open query is
      // reading payments while they are being removed.
      std::vector<std::string> previos;
      tres(locales, idPos, id);
      while (sqlite3_step(locales) == SQLITE_ROW)
        previos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(locales, 0)));
      sqlite3_reset(locales);
      for (const auto& p : previos) {
        texto(borrarPago, 1, p);
        paso(borrarPago);
      }
      // The cloud sends the same payment ids on every pass, so the previous pass's rows have to be
      // gone before these are inserted. The elements are const, and [] on a const object requires
      // the key to exist: each one read here is set by the fixture.
      for (const Json& g : v["ventas_pagos"]) {
        texto(pago, 1, g["id_pos"].get<std::string>());
        texto(pago, 2, idPos);
        texto(pago, 3, g["tipo_pago"].get<std::string>());
        sqlite3_bind_double(pago, 4, g["monto"].get<double>());
        texto(pago, 5, g["referencia"].get<std::string>());
        // The fixture's payments carry neither account alias nor receipt address, so both are
        // bound as empty text instead of being read from the answer.
        for (int c : {6, 7}) texto(pago, c, "");
        sqlite3_bind_int(pago, 8, g["verificado"].get<bool>());
        texto(pago, 9, "2026-11-10T10:00:00-04:00");
        texto(pago, 10, "venta_local");
        texto(pago, 11, "");
        paso(pago);
      }
      // Lines go with a single delete per sale, unlike the payments, which are removed one by one
      // by id.
      tres(borrarLineas, idPos, id);
      paso(borrarLineas);
      for (const Json& d : v["ventas_detalles"]) {
        texto(linea, 1, d["id_pos"].get<std::string>());
        texto(linea, 2, idPos);
        texto(linea, 3, d["producto_id"].get<std::string>());
        // The name comes from the embedded product, not from the line: the line for p4 is stored
        // as Producto 4.
        texto(linea, 4, d["productos"]["nombre"].get<std::string>());
        sqlite3_bind_double(linea, 5, d["cantidad"].get<double>());
        sqlite3_bind_double(linea, 6, d["precio_unitario"].get<double>());
        sqlite3_bind_double(linea, 7, d["descuento"].get<double>());
        paso(linea);
      }
    }
    // The size check keeps a short answer from passing as a fast run; the commit check does the
    // same for work that was not stored.
    if (sqlite3_exec(k.c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK || ventas.size() != kCambiadas)
      return state.SkipWithError("la transacción no se confirmó");
  }
}
BENCHMARK(BM_RefVentasNubeCurlCApi)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
