// Exactly once, as the cloud sees it: many changes made through the till's
// own writers, the stand-in failing in every way a network can under a
// seeded plan, the outbox worker in fake time until only what the cloud
// refuses for good is left; then every change is in the cloud once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "core/configuracion/credenciales_nube.h"
#include "core/nube/sesion.h"
#include "orders/anulacion/anular_comanda.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/notas/nota_pedido.h"
#include "platform/bcrypt/bcrypt.h"
#include "pos/catalogo/guardar_producto.h"
#include "pos/clientes/clientes.h"
#include "pos/cola_nube.h"
#include "pos/reembolsos/reembolso.h"
#include "pos/venta/finalizar_venta.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/trabajador.h"
#include "sync/tests/bajada_entorno.h"
#include "tools/nube_local/rpc_anulacion.h"
#include "tools/nube_local/rpc_ventas.h"

namespace tarvo::sync {
namespace {

using nube_local::ClaseFalla;
using pruebas::kEmpresa;
using pruebas::kSede;
using nube_local::Json;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kVentas = 250;  // the same run, smaller, under the sanitizers
#else
// The last check of the test depends on this size: with a delay rate of 0.01, 1000 calls to the
// sale function meet about 10 delays and 250 only two or three.
constexpr int kVentas = 1000;
#endif
constexpr const char* kFuncionVenta = "/rest/v1/rpc/upsert_venta_pos";

pos::ItemCarrito linea(const std::string& producto, double cantidad, double precio) {
  pos::ItemCarrito l;
  l.producto_id = producto;
  l.nombre = producto;
  l.cantidad = cantidad;
  l.precio_unitario = precio;
  return l;
}

// A reference makes the payment verified and names a receiving account. The cloud checks rely on
// that pairing: a payment with a reference must arrive with verificado true.
pos::Pago pago(const std::string& tipo, double monto, const std::string& referencia = {}) {
  pos::Pago p;
  p.tipo_pago = tipo;
  p.monto = monto;
  p.referencia = referencia;
  p.verificado = !referencia.empty();
  if (!referencia.empty()) p.cuenta_receptora_alias = "Mercantil";
  return p;
}

class FallasSalidaTest : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    sembrar();
    nube_local::registrarRpcVentas(nube);
    nube_local::registrarRpcAnulacion(nube);
    for (const char* t : {"ventas_pagos", "ventas_detalles", "pos_cuentas_abiertas", "auditoria_pos"})
      nube.crearTabla(t);
    sql("UPDATE Configuracion_Local SET empresa_id = ? WHERE id = 1", {kEmpresa});
    // The manager's hash is made from the PIN that anular passes, so the two have to change
    // together. Cost 4 is the lowest bcrypt takes and keeps the set-up quick.
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('u1', 'Ana', 'cajero', NULL), "
        "('g1', 'Gerente Ana', 'GERENTE', ?)",
        {*bcrypt::generarHash("4321", 4)});
    sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('p1', 'Arepa', 5, 1), "
        "('p2', 'Jugo', 2.5, 1)");
  }

  // Adds up both totals before the vectors are moved away, so payments short of the lines leave a
  // balance owed. An empty id starts a new order; a given one settles the account saved under it.
  Resultado<std::string> vender(const std::string& id, std::vector<pos::ItemCarrito> lineas,
                                std::vector<pos::Pago> pagos, const std::string& cliente = {}) {
    double total = 0, pagado = 0;
    for (const auto& l : lineas) total += l.cantidad * l.precio_unitario;
    for (const auto& p : pagos) pagado += p.monto;
    return pos::FinalizarVenta(app, id, sede, "u1", cliente, cliente.empty() ? "" : "Cliente " + cliente, "", "", "",
                               std::move(lineas), std::move(pagos), total, pagado, 40, 0, 0);
  }

  // Everything the till does in a busy stretch, through its own writers.
  void llenarCaja() {
    for (int i = 0; i < kVentas; ++i) {
      SCOPED_TRACE(i);
      std::vector<pos::ItemCarrito> lineas = {linea("p1", 1 + i % 3, 5)};
      if (i % 2) lineas.push_back(linea("p2", 2, 2.5));
      // Must agree with the lines above, which vender adds up again. At i = 7 there are two p1 at
      // 5 and two p2 at 2.5, so 10 + 5 = 15.
      const double total = 5 * (1 + i % 3) + (i % 2 ? 5 : 0);
      std::vector<pos::Pago> pagos;
      std::string cliente;
      if (i % 3 == 0) {
        pagos = {pago("Efectivo", total - 2), pago("Pago Móvil", 2, "R" + std::to_string(i))};
      } else if (i % 11 == 0) {
        pagos = {pago("Efectivo", total / 2)};  // the rest is owed
        cliente = "k1";
      } else {
        pagos = {pago("Efectivo", total)};
      }
      auto id = vender("", lineas, pagos, cliente);
      ASSERT_TRUE(id.has_value()) << id.error().mensaje;
      ventas.push_back(*id);
      // Refunds, notes and voids fall on i with remainders 2, 3 and 0 modulo 5, so no sale gets
      // more than one of them.
      if (i % 50 == 7) {
        ASSERT_TRUE(pos::ProcesarReembolso(app, *id,
                                           R"([{"producto_id":"p1","nombre":"Arepa","cantidadDevolver":1,)"
                                           R"("precio_unitario":5}])",
                                           "Efectivo")
                        .has_value());
      }
      if (i % 25 == 3) {
        notas[*id] = "nota " + std::to_string(i);
        ASSERT_TRUE(orders::GuardarNotaPedido(app, *id, notas[*id]).has_value());
      }
      if (i % 40 == 5) anular(*id);
    }
    // Ten accounts for each ending: paid under the same id, voided, or left open. The first two
    // kinds must be gone from the cloud's open accounts at the end, the third present once.
    for (int i = 0; i < 30; ++i) {
      auto id = orders::GuardarComandaSinImprimir(app, "", sede, "u1", "", "Mesa " + std::to_string(i), "", "", "",
                                                  {linea("p1", 1, 5)}, 5, 0);
      ASSERT_TRUE(id.has_value()) << id.error().mensaje;
      if (i % 3 == 0) {
        ASSERT_TRUE(vender(*id, {linea("p1", 1, 5)}, {pago("Efectivo", 5)}).has_value());
        ventas.push_back(*id);
        cuentasCerradas.insert(*id);
      } else if (i % 3 == 1) {
        anular(*id);
        cuentasCerradas.insert(*id);
      } else {
        cuentasAbiertas.insert(*id);
      }
    }
    for (int i = 0; i < 20; ++i) {
      pos::ProductoPOS p;
      p.nombre = "Nuevo " + std::to_string(i);
      p.precio_venta = 1 + i;
      auto r = pos::GuardarProductoLocal(app, p);
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
      auto c = pos::GuardarClienteLocal(app, "V-" + std::to_string(1000 + i), "Cliente " + std::to_string(i), "");
      ASSERT_TRUE(c.has_value()) << c.error().mensaje;
      clientes.push_back(*c);
    }
    // Documents the cloud refuses for good.
    for (int i = 0; i < 3; ++i) {
      auto c = db().prestar();
      ASSERT_TRUE(c.has_value());
      // With no id_pos these three are skipped by fotografiarCola, so they stay out of documentos
      // and are expected only as the quarantined rows at the end.
      ASSERT_TRUE(pos::encolarEnNube(*c, "ventas_facturas", "UPSERT",
                                     nlohmann::ordered_json{{"factura", {{"sede_id", kSede}, {"total", i}}}})
                      .has_value());
    }
    // The immediate sends the writers started are over before faults begin.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls in real time. A send still running could change the outbox while the snapshot is read,
    // so the assertion below stops here if 30 seconds were not enough.
    while (!app.tareas().enCurso().empty() && std::chrono::steady_clock::now() < fin)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(app.tareas().enCurso().empty());
  }

  void anular(const std::string& id) {
    auto r = orders::AnularComanda(app, id, "Pedro", "4321");
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    anuladas.insert(id);
  }

  // What the outbox holds before the run: the documents by order, the audit rows.
  void fotografiarCola() {
    // Splits at the first bar only, so bars inside the JSON do no harm. Oldest rows come first, so
    // the last document of an order is the one kept. This has to run before the worker, since sent
    // rows leave the outbox.
    for (const auto& f : filas("SELECT entidad, payload_json FROM Sync_Outbox ORDER BY rowid")) {
      const auto bar = f.find('|');
      const std::string entidad = f.substr(0, bar);
      const Json p = Json::parse(f.substr(bar + 1));
      if (entidad == "ventas_facturas" && p["factura"].contains("id_pos"))
        documentos[p["factura"]["id_pos"].get<std::string>()] = p;
      if (entidad == "auditoria_pos") auditorias.push_back(p.value("id", ""));
      if (entidad == "productos") productos.push_back(p.value("id", ""));
    }
  }

  // The worker alone, in fake time, until only quarantined rows are left
  // or the bound passes.
  void correrTrabajador() {
    // The breaker reads the same fake seconds as the worker. On real time an open circuit would
    // hardly move while the pauses go by at once.
    salida::reemplazarInterruptor(
        app, std::make_unique<salida::InterruptorNube>(
                 salida::PoliticaInterruptor{},
                 [this] { return std::chrono::steady_clock::time_point{} + std::chrono::seconds(segundos); },
                 azar()));
    salida::AjustesTrabajador a;
    a.reloj = [this] { return std::chrono::system_clock::now() + std::chrono::seconds(segundos); };
    a.azar = azar();
    a.esperaReconciliacion = std::chrono::seconds(0);
    // Shorter than the plan's 300 ms delay, so a delayed answer is a timeout to the client even if
    // the cloud did the work.
    a.timeoutCliente = std::chrono::milliseconds(200);
    a.renovar = [](App& ap) { (void)nube::RenovarSesionSupabase(ap); };
    // Replaces the wait between rounds with 60 fake seconds, so long back-offs pass without
    // sleeping. Returning true ends the run: when no row outside quarantine is left, or past four
    // fake days (345600 seconds, exceeded at pause 5761). Rows still waiting then make the later
    // row count fail.
    a.pausar = [this](std::chrono::steady_clock::duration) {
      segundos += 60;
      ++rondas;
      if (segundos > 4 * 24 * 3600) return true;
      return valor("SELECT COUNT(*) FROM Sync_Outbox WHERE estado <> 'cuarentena'") == "0";
    };
    salida::StartSyncWorker(app, nube.url(), nube.clave(), a);
  }

  // Each call seeds its own generator alike, so breaker and worker do not disturb each other's
  // draws. The shared pointer lets copies of the function continue one sequence. Results run from
  // 0 to l - 1, and l of zero or less gives 0 without dividing.
  salida::Azar azar() {
    auto gen = std::make_shared<std::mt19937_64>(11);
    return [gen](int64_t l) { return l > 0 ? static_cast<int64_t>((*gen)() % static_cast<uint64_t>(l)) : 0; };
  }

  // A cloud table's rows by the text of one column (rows without it left out).
  std::map<std::string, std::vector<Json>> porCampo(const std::string& tabla, const std::string& campo) {
    std::map<std::string, std::vector<Json>> r;
    for (auto& f : nube.filas(tabla))
      if (f.value(campo, Json()).is_string()) r[f[campo].get<std::string>()].push_back(std::move(f));
    return r;
  }
  static std::size_t cuantas(const std::map<std::string, std::vector<Json>>& m, const std::string& clave) {
    auto it = m.find(clave);
    return it == m.end() ? 0 : it->second.size();
  }

  // Fake seconds since the start, read by both the worker's clock and the breaker's; only pausar
  // moves them.
  int64_t segundos = 0;
  int rondas = 0;
  std::vector<std::string> ventas, productos, clientes, auditorias;
  // A voided account is in both anuladas and cuentasCerradas, a voided sale only in the first.
  std::set<std::string> anuladas, cuentasAbiertas, cuentasCerradas;
  std::map<std::string, std::string> notas;
  std::map<std::string, Json> documentos;
};

TEST_F(FallasSalidaTest, CadaCambioLlegaUnaVezPorMasQueFalleLaRed) {
  llenarCaja();
  fotografiarCola();
  // A lower bound, because refunds and accounts paid later add documents beyond the kVentas sales.
  ASSERT_GE(documentos.size(), static_cast<std::size_t>(kVentas));

  // The rates add up to 0.19, about one request in five. Swallowed and delayed answers matter most
  // here: the cloud may have stored the change while the worker sees a failure and sends it again.
  const nube_local::TasasFallas tasas{.error5xx = 0.06, .demora = 0.01, .corte = 0.04, .tragar = 0.05,
                                      .sesionVencida = 0.03};
  nube_local::PlanFallas plan{.semilla = 2026, .demora = std::chrono::milliseconds(300)};
  for (const char* ruta : {kFuncionVenta, "/rest/v1/rpc/anular_venta_pos_cloud", "/rest/v1/ventas_pagos",
                           "/rest/v1/ventas_facturas", "/rest/v1/pos_cuentas_abiertas", "/rest/v1/productos",
                           "/rest/v1/clientes", "/rest/v1/auditoria_pos"})
    plan.rutas.push_back({"", ruta, tasas});
  nube.limpiarSolicitudes();
  nube.planificarFallas(plan);
  correrTrabajador();
  nube.quitarFallas();

  const auto restantes = filas("SELECT id, entidad, estado, intentos, IFNULL(error_ultimo, '') FROM Sync_Outbox "
                               "ORDER BY rowid");
  std::string volcado;
  for (const auto& f : restantes) volcado += f + "\n";
  ASSERT_EQ(restantes.size(), 3u) << "tras " << rondas << " rondas quedan:\n" << volcado;
  for (const auto& f : restantes) {
    EXPECT_NE(f.find("|ventas_facturas|cuarentena|"), std::string::npos) << f;
    EXPECT_NE(f.find("HTTP 422"), std::string::npos) << f;
  }

  // Sales and refunds: one invoice each, its own lines and payments, once.
  const auto facturasPorPedido = porCampo("ventas_facturas", "id_pos");
  const auto detallesPorFactura = porCampo("ventas_detalles", "factura_id");
  const auto pagosPorFactura = porCampo("ventas_pagos", "factura_id");
  const auto pagosPorId = porCampo("ventas_pagos", "id_pos");
  const std::vector<Json> ninguna;
  // The explicit return type keeps the result a reference, and ninguna is declared outside so that
  // the reference for a missing key stays valid.
  auto de = [&](const std::map<std::string, std::vector<Json>>& m, const std::string& k) -> const std::vector<Json>& {
    auto it = m.find(k);
    return it == m.end() ? ninguna : it->second;
  };
  auto suma = [](const Json& filas, const char* a, const char* b) {
    double t = 0;
    for (const auto& f : filas) t += f.value(a, 0.0) + (b ? f.value(b, 0.0) : 0.0);
    return t;
  };
  for (const auto& [idPos, doc] : documentos) {
    SCOPED_TRACE(idPos);
    const auto& facturas = de(facturasPorPedido, idPos);
    ASSERT_EQ(facturas.size(), 1u);
    // Lines and payments point to the cloud's own invoice id, not to the till's order id, so it is
    // taken from the single invoice found.
    const std::string fid = facturas[0]["id"];
    const Json detalles = de(detallesPorFactura, fid);
    const Json pagos = de(pagosPorFactura, fid);
    ASSERT_EQ(detalles.size(), doc["detalles"].size());
    ASSERT_EQ(pagos.size(), doc["pagos"].size());
    // Equal counts would miss a line whose amounts changed, so the sums are compared too, whatever
    // order the rows come in.
    EXPECT_DOUBLE_EQ(suma(detalles, "total", "cantidad"), suma(doc["detalles"], "total", "cantidad"));
    EXPECT_DOUBLE_EQ(suma(pagos, "monto", nullptr), suma(doc["pagos"], "monto", nullptr));
    for (const auto& p : doc["pagos"]) {
      // Searches the whole table, so a second copy of the payment under another invoice is caught
      // too.
      const auto& enNube = de(pagosPorId, p.value("id_pos", ""));
      ASSERT_EQ(enNube.size(), 1u);
      if (!p.value("referencia", "").empty()) {
        EXPECT_EQ(enNube[0]["referencia"], p["referencia"]);
        EXPECT_EQ(enNube[0]["verificado"], true);
      }
    }
    // A missing estado_activo reads as active, so a voided order passes only if the cloud holds an
    // explicit false.
    EXPECT_EQ(facturas[0].value("estado_activo", true), !anuladas.count(idPos));
    if (notas.count(idPos)) {
      EXPECT_EQ(facturas[0].value("notas", ""), notas[idPos]);
    }
  }
  // Each document has exactly one invoice by now, so equal totals mean there are no stray ones and
  // the refused documents stored nothing.
  EXPECT_EQ(nube.filas("ventas_facturas").size(), documentos.size());
  const auto anulacionesPorPedido = porCampo("anulaciones_venta", "id");
  for (const auto& id : anuladas) EXPECT_EQ(cuantas(anulacionesPorPedido, id), 1u) << id;
  EXPECT_EQ(nube.filas("anulaciones_venta").size(), anuladas.size());

  // Accounts, products, customers and audit rows.
  const auto cuentas = porCampo("pos_cuentas_abiertas", "id");
  for (const auto& id : cuentasAbiertas) EXPECT_EQ(cuantas(cuentas, id), 1u) << id;
  // An old copy repeated after the removal would bring the account back and show here.
  for (const auto& id : cuentasCerradas) EXPECT_EQ(cuantas(cuentas, id), 0u) << id;
  const auto productosNube = porCampo("productos", "id");
  // Guards the loop below, which would pass on a short or empty list; llenarCaja creates exactly
  // 20.
  ASSERT_EQ(productos.size(), 20u);
  for (const auto& id : productos) EXPECT_EQ(cuantas(productosNube, id), 1u) << id;
  const auto clientesNube = porCampo("clientes", "id_pos");
  for (const auto& id : clientes) EXPECT_EQ(cuantas(clientesNube, id), 1u) << id;
  ASSERT_FALSE(auditorias.empty());
  const auto auditoriasNube = porCampo("auditoria_pos", "id");
  for (const auto& id : auditorias) EXPECT_EQ(cuantas(auditoriasNube, id), 1u) << id;

  // The run cannot pass without faults: every kind hit the sale function
  // and at least one table.
  std::map<std::string, int> enVentas, enTablas;
  for (const auto& s : nube.solicitudes()) {
    if (s.falla.empty()) continue;
    // Calls to other functions, such as the void, go in neither map.
    if (s.ruta == kFuncionVenta) ++enVentas[s.falla];
    else if (s.ruta.find("/rpc/") == std::string::npos) ++enTablas[s.falla];
  }
  for (auto c : {ClaseFalla::error5xx, ClaseFalla::demora, ClaseFalla::corte, ClaseFalla::tragar,
                 ClaseFalla::sesionVencida}) {
    // Indexing the maps gives 0 for a kind that was never met, so the check fails and prints its
    // name.
    const std::string n(nube_local::nombreFalla(c));
    EXPECT_GT(enVentas[n], 0) << n;
    EXPECT_GT(enTablas[n], 0) << n;
  }
}

}  // namespace
}  // namespace tarvo::sync
