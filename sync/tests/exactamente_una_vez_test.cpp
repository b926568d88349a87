// Exactly once, as the cloud sees it: sales, refunds and voids made through
// the real writers, the worker draining the outbox in fake time while pairs
// of reconciliations run beside it, and a seeded plan of network faults on
// every route they reach. At the end each sale is in the cloud once, whole.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "orders/anulacion/anular_comanda.h"
#include "core/nube/sesion.h"
#include "platform/bcrypt/bcrypt.h"
#include "pos/reembolsos/reembolso.h"
#include "pos/venta/finalizar_venta.h"
#include "sync/tests/plan_por_ruta.h"
#include "sync/tests/reconciliacion_entorno.h"
#include "tools/nube_local/rpc_anulacion.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using pruebas::Json;

constexpr const char* kVenta = "/rest/v1/rpc/upsert_venta_pos";
constexpr const char* kIds = "/rest/v1/rpc/pos_obtener_ids_ventas_facturas";
constexpr const char* kAnular = "/rest/v1/rpc/anular_venta_pos_cloud";

// The parameter is copied into the id first and moved into the name afterwards; the other way
// round, the id would be taken from a string already emptied by the move.
pos::ItemCarrito lineaDeVenta(std::string producto, double cantidad, double precio) {
  pos::ItemCarrito l;
  l.producto_id = producto;
  l.nombre = std::move(producto);
  l.cantidad = cantidad;
  l.precio_unitario = precio;
  return l;
}

class ExactamenteUnaVez : public pruebas::EntornoReconciliacion {
 protected:
  // The base set-up comes first because the lines after it use its cloud and its database. The
  // manager's PIN is the one the voids ask for later, hashed at cost 4, the lowest bcrypt allows,
  // to keep the test quick.
  void SetUp() override {
    EntornoReconciliacion::SetUp();
    nube_local::registrarRpcAnulacion(nube);
    for (const char* t : {"pos_cuentas_abiertas", "auditoria_pos"}) nube.crearTabla(t);
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('g1', 'Gerente', 'GERENTE', ?)",
        {*bcrypt::generarHash("4321", 4)});
  }

  // One of each kind first on every route, then seeded draws.
  void encadenar(const std::string& metodo, const std::string& ruta) {
    // The fixed list makes sure each kind strikes a route that gets at least five requests. The
    // weights add up to 100, so after that about half of the draws let the request through.
    plan.seguir(metodo, ruta, {"5xx", "corte", "tragar", "demora", "sesion"},
                {{"ninguna", 50}, {"5xx", 15}, {"corte", 10}, {"tragar", 13}, {"demora", 6}, {"sesion", 6}});
  }
  void terminarFallas() { plan.terminar(); }

  pruebas::PlanPorRuta plan{nube};
};

TEST_F(ExactamenteUnaVez, CadaVentaLlegaUnaVezAunqueLaRedFalleYSeReconcilieALaVez) {
  constexpr int kVentas = 150;
  std::vector<std::string> ventas, reembolsadas, anuladas;
  for (int i = 0; i < kVentas; ++i) {
    std::vector<pos::ItemCarrito> lineas{lineaDeVenta("p1", 1 + i % 3, 2), lineaDeVenta("p2", 1, 4)};
    const double total = 2 * (1 + i % 3) + 4;
    // Cash covers all but 3 of the total, and the remainder decides the kind of sale. For i = 4
    // the total is 8: 5 in cash and 3 by Pago Móvil. For i = 5 it is 10: 7 in cash and 3 on
    // credit. In the other cases cash is raised back to the full total.
    std::vector<pos::Pago> pagos{{.tipo_pago = "Efectivo USD", .monto = total - 3}};
    if (i % 4 == 0) pagos.push_back({.tipo_pago = "Pago Móvil", .monto = 3, .referencia = "0042", .verificado = true});
    else if (i % 4 == 1) pagos.push_back({.tipo_pago = "Crédito", .monto = 3});
    else pagos.back().monto = total;
    // Every third sale charges an open account, whose live copy must go
    // (none of them refunded or voided below).
    std::string cuenta;
    if (i % 3 == 1) {
      cuenta = "cuenta-" + std::to_string(i);
      sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'cajero-1', 0, 'mesa', 'abierto')",
          {cuenta});
    }
    // A credit sale passes the total less the 3 still owed, so for i = 5 the total is 10 and the
    // amount after it is 7.
    auto id = pos::FinalizarVenta(app, cuenta, "s1", "cajero-1", "", "Cliente " + std::to_string(i), "", "", "", lineas,
                                  pagos, total, i % 4 == 1 ? total - 3 : total, 40, 0, 0);
    ASSERT_TRUE(id.has_value()) << id.error().mensaje;
    ventas.push_back(*id);
  }
  // Refunds take sales 3, 18 and so on up to 138, and voids take 5, 20 and so on up to 140: ten of
  // each, with no sale in both. Each refund becomes an order of its own with a negative total,
  // which is why the local count later expects 160 rows.
  for (int i = 3; i < kVentas; i += 15) {
    ASSERT_TRUE(pos::ProcesarReembolso(
                    app, ventas[i], R"([{"producto_id":"p2","nombre":"p2","cantidadDevolver":1,"precio_unitario":4}])",
                    "Efectivo USD")
                    .has_value());
    reembolsadas.push_back(ventas[i]);
  }
  for (int i = 5; i < kVentas; i += 15) {
    ASSERT_TRUE(orders::AnularComanda(app, ventas[i], "Pedro", "4321").has_value());
    anuladas.push_back(ventas[i]);
  }
  // Two rows that can never become a sale, one without lines and one without an invoice. They must
  // end in quarantine without holding up the real sales around them.
  encolar("veneno-1", "ventas_facturas", "UPSERT", R"({"factura":{"sede_id":"s1","total":1}})", 5);
  encolar("veneno-2", "ventas_facturas", "UPSERT", R"({"detalles":[]})", 5);

  const std::pair<const char*, const char*> rutas[] = {
      {"POST", kVenta}, {"POST", kIds}, {"GET", "/rest/v1/ventas_facturas"}, {"POST", kAnular},
      {"DELETE", "/rest/v1/pos_cuentas_abiertas"}, {"POST", "/rest/v1/auditoria_pos"}};
  for (const auto& [m, r] : rutas) encadenar(m, r);
  std::vector<std::thread> reconciliaciones;
  // Joining and clearing go together: a thread cannot be joined twice, and destroying one that was
  // not joined ends the program.
  auto esperarReconciliaciones = [&] {
    for (auto& t : reconciliaciones) t.join();
    reconciliaciones.clear();
  };
  // The result is discarded because a reconciliation may well fail under the faults; what matters
  // is the state of the cloud at the end.
  auto reconciliacion = [this] {
    auto a = ajustes(10);
    a.timeoutCliente = 400ms;
    (void)salida::reconciliarVentas(app, a);
  };

  salida::AjustesTrabajador a;
  a.reloj = [this] { return ahora(); };
  a.azar = medio();
  a.timeoutCliente = 400ms;
  a.esperaReconciliacion = 0s;
  // The "sesion" fault is why the worker is given a real renewal, so that it can carry on with a
  // new session.
  a.renovar = [](App& ap) { (void)nube::RenovarSesionSupabase(ap); };
  int ronda = 0;
  bool vaciada = false;
  // Stands in for the worker's sleep and steers the whole run; returning true stops the worker.
  // Reconciliations are joined first, so none is running while the outbox is counted or the fake
  // clock moves. Each round then adds 30 seconds, which makes 300 rounds two and a half hours of
  // retries without real waiting.
  a.pausar = [&](std::chrono::steady_clock::duration) {
    esperarReconciliaciones();
    // Counts what is left apart from the quarantined poison. A real sale in quarantine is counted
    // too, so it cannot pass for a drained queue.
    const bool soloVeneno =
        valor("SELECT COUNT(*) FROM Sync_Outbox WHERE estado <> 'cuarentena' OR id NOT LIKE 'veneno-%'") == "0";
    // Success needs an outbox with nothing but poison and more than 300 rounds, so the faults have
    // ended by then. Past 4000 rounds the run gives up and vaciada stays false.
    if ((soloVeneno && ronda > 300) || ronda > 4000) {
      vaciada = soloVeneno;
      return true;
    }
    ++ronda;
    segundos += 30;
    if (ronda == 300) terminarFallas();
    // Two at once, overlapping the worker's next round.
    if (ronda % 4 == 1)
      for (int k = 0; k < 2; ++k) reconciliaciones.emplace_back(reconciliacion);
    return false;
  };
  // The worker runs on this thread until the pause returns true, which is what allows its settings
  // to capture local variables by reference.
  salida::StartSyncWorker(app, nube.url(), nube.clave(), a);
  esperarReconciliaciones();
  terminarFallas();
  ASSERT_TRUE(vaciada) << "quedan: " << ::testing::PrintToString(filas(
                           "SELECT id || '|' || entidad || '|' || estado || '|' || IFNULL(error_ultimo, '') "
                           "FROM Sync_Outbox"));

  // One invoice per order, with exactly its lines and payments.
  std::map<std::string, int> porIdPos;
  // The count reveals a duplicate that this map would hide, since a second invoice with the same
  // id_pos overwrites the first.
  std::map<std::string, Json> factura;
  for (const auto& f : nube.filas("ventas_facturas")) {
    ++porIdPos[f.value("id_pos", "")];
    factura[f.value("id_pos", "")] = f;
  }
  auto contar = [&](const char* tabla, const std::string& facturaId) {
    int n = 0;
    for (const auto& f : nube.filas(tabla)) n += f.value("factura_id", "") == facturaId;
    return n;
  };
  // Each local order becomes one text, id|estado|lines|payments. Payments of zero are left out of
  // the number expected in the cloud.
  const auto locales = filas("SELECT p.id || '|' || p.estado || '|' || "
                             "(SELECT COUNT(*) FROM Detalles_Pedido d WHERE d.pedido_id = p.id) || '|' || "
                             "(SELECT COUNT(*) FROM Pagos_Pedido g WHERE g.pedido_id = p.id AND g.monto <> 0) "
                             "FROM Pedidos p ORDER BY p.id");
  ASSERT_EQ(locales.size(), static_cast<std::size_t>(kVentas) + reembolsadas.size());
  for (const std::string& l : locales) {
    SCOPED_TRACE(l);
    const std::string id = l.substr(0, l.find('|'));
    // Indexing a map with an absent key creates a zero, so a sale that never arrived fails here as
    // 0 against 1, and a repeated one as 2.
    ASSERT_EQ(porIdPos[id], 1);
    const Json& f = factura[id];
    const bool anulada = l.find("|anulado|") != std::string::npos;
    EXPECT_EQ(f["estado_activo"], !anulada);
    if (anulada) continue;
    // What follows the id looks like estado|2|1. The first bar leads to the lines, where stoi
    // stops at the next bar, and the last bar leads to the payments.
    auto partes = l.substr(id.size() + 1);
    const int lineas = std::stoi(partes.substr(partes.find('|') + 1));
    const int pagos = std::stoi(partes.substr(partes.rfind('|') + 1));
    EXPECT_EQ(contar("ventas_detalles", f["id"]), lineas);
    EXPECT_EQ(contar("ventas_pagos", f["id"]), pagos);
    if (f["total"].get<double>() < 0) EXPECT_EQ(f["tipo_documento"], "REEMBOLSO");
  }
  // Voiding goes through a faulty route as well and may be sent more than once, yet each void must
  // leave a single record.
  for (const std::string& id : anuladas) {
    int filasAnulacion = 0;
    for (const auto& f : nube.filas("anulaciones_venta")) filasAnulacion += f.value("p_id_pos", "") == id;
    EXPECT_EQ(filasAnulacion, 1) << id;
  }
  for (const auto& p : nube.filas("ventas_pagos"))
    if (p.value("tipo_pago", "") == "Pago Móvil") {
      EXPECT_EQ(p.value("referencia", ""), "0042");
      EXPECT_EQ(p.value("verificado", false), true);
    }
  // Delivered rows leave the outbox, so the two poison rows are all that may remain.
  EXPECT_EQ(filas("SELECT id || '|' || estado FROM Sync_Outbox ORDER BY id"),
            (std::vector<std::string>{"veneno-1|cuarentena", "veneno-2|cuarentena"}));
  // The run cannot pass without faults: every kind on the sale function,
  // and faults on the id reads and a REST route.
  for (const char* tipo : {"5xx", "corte", "tragar", "demora", "sesion"})
    EXPECT_GT(plan.golpes(tipo, kVenta), 0) << tipo;
  for (const char* ruta : {kIds, "/rest/v1/pos_cuentas_abiertas"}) {
    int n = 0;
    for (const char* tipo : {"5xx", "corte", "tragar", "demora", "sesion"}) n += plan.golpes(tipo, ruta);
    EXPECT_GT(n, 1) << ruta << " " << ::testing::PrintToString(plan.golpes());
  }
}

}  // namespace
}  // namespace tarvo::sync
