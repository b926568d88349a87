// The reconciliation against the stand-in: what it queues for each kind of
// local order, the cloud's answers (function, table, none), the notices,
// the stop signal, and the page's operation.
#include <gtest/gtest.h>

#include <functional>

#include "pos/servicios_pos.h"
#include "sync/tests/reconciliacion_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using pruebas::Json;
using pruebas::Orden;

class Reconciliacion : public pruebas::EntornoReconciliacion {};

// One row of the table below. preparar runs on emptied tables, enNube then adds a cloud sale for
// the fixed id o1, and verificar looks at the database after the reconciliation.
struct CasoPedido {
  const char* nombre;
  std::function<void()> preparar;
  bool enNube;
  std::function<void()> verificar;
};

// Keeps only type and amount, so a case can compare payments without knowing the ids that a
// rebuilt document gives them. A null pagos yields an empty array.
Json pagos(const Json& doc) {
  Json r = Json::array();
  for (const auto& p : doc["pagos"]) r.push_back(Json{{"tipo_pago", p["tipo_pago"]}, {"monto", p["monto"]}});
  return r;
}

// All cases share one fixture and mostly reuse the id o1, so each depends on the cleaning at the
// start of the loop at the end.
TEST_F(Reconciliacion, LoQueCadaPedidoDejaEnCola) {
  const CasoPedido casos[] = {
      {"casi todo a crédito",
       [this] {
         this->pedido(Orden{});
         // The debt is 0.03 short of the total of 10. That remainder does not become a cash
         // payment: the whole 10 is expected as credit.
         this->deuda("o1", 9.97);
       },
       false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(pagos(d[0]), Json::parse(R"([{"tipo_pago":"Crédito","monto":10}])"));
         // With neither a customer name nor a table on the order, the debtor is called "Mesa".
         EXPECT_EQ(d[0]["credito"], (Json{{"monto_adeudado", 10}, {"nombre_cliente", "Mesa"}}));
       }},
      {"parte a crédito",
       [this] {
         // No debt row and no payment here: the balance alone splits the total, 10 - 4 = 6 in cash
         // and 4 on credit.
         this->pedido(Orden{.saldo = 4});
       },
       false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(pagos(d[0]), Json::parse(R"([{"tipo_pago":"EFECTIVO","monto":6},{"tipo_pago":"Crédito","monto":4}])"));
         EXPECT_EQ(d[0]["credito"]["monto_adeudado"], 4);
       }},
      {"nada adeudado",
       [this] { this->pedido(Orden{.nombre = "  Luisa "}); }, false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(pagos(d[0]), Json::parse(R"([{"tipo_pago":"EFECTIVO","monto":10}])"));
         // With nothing owed the credito key is absent, not zero or null.
         EXPECT_FALSE(d[0].contains("credito"));
         const Json& f = d[0]["factura"];
         EXPECT_EQ(f["tipo_documento"], "VENTA");
         EXPECT_EQ(f["cajero_nombre"], "Caja Uno");
         // The order holds the name with spaces around it; the document carries it trimmed.
         EXPECT_EQ(f["cliente_nombre"], "Luisa");
         EXPECT_EQ(f["numero_documento"], "o1");
         EXPECT_EQ(f["fecha_venta"], "2026-07-01T08:00:00-04:00");
         EXPECT_EQ(f["sede_id"], "s1");
         // The document rests in the outbox, so it must not hold a master_key.
         EXPECT_FALSE(d[0].contains("master_key"));
       }},
      {"sin líneas",
       [this] {
         // An order with a total and a payment but no line still needs a detail: one line is made
         // up, quantity 1 at 12.5, so the details add up to the total.
         this->pedido(Orden{.total = 12.5});
         this->pago("o1", "g1", "Efectivo USD", 12.5);
       },
       false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         ASSERT_EQ(d[0]["detalles"].size(), 1u);
         const Json& l = d[0]["detalles"][0];
         EXPECT_EQ(l["nombre_producto"], "Venta POS Local");
         EXPECT_EQ(l["producto_id_pos"], "");
         // The made-up line points to no product: producto_id is left out, while producto_id_pos
         // is present and empty.
         EXPECT_FALSE(l.contains("producto_id"));
         EXPECT_EQ(l["cantidad"], 1);
         EXPECT_EQ(l["precio_unitario"], 12.5);
         EXPECT_EQ(l["total"], 12.5);
         EXPECT_EQ(d[0]["pagos"], Json::parse(R"([{"id_pos":"g1","tipo_pago":"Efectivo USD","monto":12.5}])"));
       }},
      {"cantidad 0",
       [this] {
         this->pedido(Orden{.total = 3});
         // Quantity 0 is sent as 1, so this line totals 1 x 3 = 3 instead of vanishing from the
         // sum.
         this->linea("o1", "p1", 0, 3);
         // A line without a product id: the key producto_id must be missing from the document, not
         // sent empty, and the total is 2 x 1.1.
         this->linea("o1", "", 2, 1.1, "Suelto");
       },
       false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         const Json& l = d[0]["detalles"];
         ASSERT_EQ(l.size(), 2u);
         EXPECT_EQ(l[0]["producto_id"], "p1");
         // The first line has no name of its own, so the key is left out.
         EXPECT_FALSE(l[0].contains("nombre_producto"));
         EXPECT_EQ(l[0]["cantidad"], 1);
         EXPECT_EQ(l[0]["total"], 3);
         EXPECT_FALSE(l[1].contains("producto_id"));
         EXPECT_EQ(l[1]["total"], 2 * 1.1);
         // Each line needs its own id_pos, or two lines of one sale could not be told apart.
         EXPECT_NE(l[0]["id_pos"], l[1]["id_pos"]);
       }},
      {"del sistema", [this] { this->pedido(Orden{.usuario = "sistema"}); }, false,
       [this] { EXPECT_TRUE(this->documentos().empty()); }},
      {"pagada en la mesa",
       [this] {
         // The order is still "abierto"; the table state alone makes it a sale to send. The
         // accented letters in the id test both the cut of the document number and the encoding of
         // the filter.
         this->pedido(Orden{.id = "ñandú-mesa-4", .estado = "abierto", .estadoMesa = "PAGADA_EN_MESA", .mesero = "Ana",
                        .mesa = "Mesa 4"});
         // An older delete of the same open account, with the id percent-encoded as UTF-8: %C3%B1
         // is ñ and %C3%BA is ú.
         this->encolar("vieja", "pos_cuentas_abiertas?id=eq.%C3%B1and%C3%BA-mesa-4", "DELETE", "{}", 50);
       },
       false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(d[0]["factura"]["tipo_documento"], "PAGADA_EN_MESA");
         // The waiter takes the place of the cashier's name, marked by a prefix.
         EXPECT_EQ(d[0]["factura"]["cajero_nombre"], "Mesero: Ana");
         EXPECT_EQ(d[0]["factura"]["cliente_nombre"], "Mesa 4");
         // The number is the first 8 characters of the id, not its first 8 bytes. ñ and ú take two
         // bytes each, so a cut by bytes would end at "ñandú-".
         EXPECT_EQ(d[0]["factura"]["numero_documento"], "ñandú-me");
         // The order is closed locally as well. It had no closing time, and the one expected
         // equals its creation time.
         EXPECT_EQ(this->valor("SELECT estado || '|' || fecha_cierre FROM Pedidos"), "cobrado|2026-07-01T08:00:00-04:00");
         // Exactly one delete of the open account remains, under the same encoded filter; the
         // earlier row gives way to it rather than standing beside it.
         EXPECT_EQ(this->filas("SELECT entidad || '|' || operacion || '|' || payload_json FROM Sync_Outbox "
                           "WHERE entidad LIKE 'pos_cuentas_abiertas%'"),
                   (std::vector<std::string>{"pos_cuentas_abiertas?id=eq.%C3%B1and%C3%BA-mesa-4|DELETE|{}"}));
         EXPECT_EQ(this->estadoFila("vieja"), "borrada");
       }},
      {"abierta sin saldo",
       [this] { this->pedido(Orden{.estado = "abierto", .total = 0}); }, false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         // An open order with a total of 0 is still sent as a sale.
         EXPECT_EQ(d[0]["factura"]["tipo_documento"], "VENTA");
         // With no amount there is no made-up line or payment, and both keys hold null rather than
         // an empty array.
         EXPECT_TRUE(d[0]["detalles"].is_null());
         EXPECT_TRUE(d[0]["pagos"].is_null());
       }},
      {"reembolso reconstruido",
       [this] {
         // Total, quantity and payment are all negative, and the signs must reach the document
         // unchanged.
         this->pedido(Orden{.total = -8});
         this->linea("o1", "p1", -2, 4);
         this->pago("o1", "g1", "Efectivo USD", -8);
       },
       false,
       [this] {
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         // Rebuilt from the local rows, the refund goes out as VENTA. The next case still has the
         // original document queued, and there that one is kept.
         EXPECT_EQ(d[0]["factura"]["tipo_documento"], "VENTA");
         EXPECT_EQ(d[0]["detalles"].size(), 1u);
         EXPECT_EQ(pagos(d[0]), Json::parse(R"([{"tipo_pago":"Efectivo USD","monto":-8}])"));
       }},
      {"reembolso aún en cola",
       [this] {
         this->pedido(Orden{.total = -8});
         // The queued document knows what the local rows do not give back: the number NC-v7 and
         // the type REEMBOLSO. It is failed after 5 attempts and has a retry time set.
         this->encolar("nc", "ventas_facturas", "UPSERT",
                   R"({"factura":{"id_pos":"o1","numero_documento":"NC-v7","tipo_documento":"REEMBOLSO"}})", 900,
                   "fallido", 5, this->haceSegundos(-600));
         this->encolar("copia", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"o1"}})", 1000, "pendiente", 1);
       },
       false,
       [this] {
         // The row is revived in place instead of rebuilt: attempts go from 5 to 0 and the retry
         // time is cleared. The second row for the same sale is removed, so one document remains.
         EXPECT_EQ(this->estadoFila("nc"), "pendiente|0|∅");
         EXPECT_EQ(this->estadoFila("copia"), "borrada");
         EXPECT_EQ(this->documentos().size(), 1u);
       }},
      {"en cuarentena",
       [this] {
         this->pedido(Orden{});
         // The quarantined document has text where the total should be, so sending it again would
         // not help.
         this->encolar("q", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"o1","total":"diez"}})", 900,
                   "cuarentena", 3);
       },
       false,
       [this] {
         EXPECT_EQ(this->estadoFila("q"), "borrada");
         auto d = this->documentos();
         ASSERT_EQ(d.size(), 1u);
         // The new document takes its total from the local order, as the number 10.
         EXPECT_EQ(d[0]["factura"]["total"], 10);
       }},
      {"anulado", [this] { this->pedido(Orden{.estado = "anulado", .total = 0}); }, false,
       [this] { EXPECT_TRUE(this->documentos().empty()); }},
      {"abierto que la nube tiene",
       [this] {
         this->pedido(Orden{.estado = "abierto"});
         // o2 already has a closing time and o1 has none, which shows that an existing one is kept
         // and a missing one filled in.
         this->pedido(Orden{.id = "o2", .estado = "abierto", .cierre = "2026-07-01T09:00:00-04:00"});
         // Added by hand because the enNube flag of the case covers only o1.
         this->enNube("o2");
       },
       true,
       [this] {
         // Ordered by id, so index 1 is o2.
         EXPECT_EQ(this->filas("SELECT id || '|' || estado || '|' || estado_mesa || '|' || fecha_cierre FROM Pedidos "
                           "ORDER BY id")[1],
                   "o2|cobrado|PAGADA_EN_MESA|2026-07-01T09:00:00-04:00");
         const std::string o1 = this->valor("SELECT estado || '|' || estado_mesa || '|' || fecha_cierre FROM Pedidos "
                                        "WHERE id = 'o1'");
         // Only the start of the date is compared: enough to show that o1 received a closing time
         // without fixing its value.
         EXPECT_TRUE(o1.starts_with("cobrado|PAGADA_EN_MESA|20")) << o1;
         EXPECT_TRUE(this->documentos().empty());
       }},
      {"en cola dos veces y ya en la nube",
       [this] {
         this->pedido(Orden{});
         this->encolar("a", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"o1"}})", 20);
         this->encolar("b", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"o1"}})", 10, "fallido", 5);
         // o10 begins with o1. Its row must survive, so a queued sale has to be matched by its
         // full id and not by a prefix.
         this->encolar("otra", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"o10"}})", 10);
       },
       true,
       [this] {
         // Once the cloud holds o1, both of its rows go, the pending one and the failed one.
         EXPECT_EQ(this->filas("SELECT id FROM Sync_Outbox ORDER BY id"), (std::vector<std::string>{"otra"}));
       }},
  };
  // Each case starts with an empty queue, no debts, no orders and no invoices in the cloud. The
  // order is prepared before the reconciliation and the cloud row for o1 comes after preparar.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Sync_Outbox");
    sql("DELETE FROM Cuentas_Por_Cobrar");
    sql("DELETE FROM Pedidos");
    vaciarNube();
    c.preparar();
    if (c.enNube) enNube("o1");
    auto r = reconciliar();
    // The message is read only when the check fails, so a missing error is not dereferenced.
    EXPECT_FALSE(r.error.has_value()) << r.error->mensaje;
    c.verificar();
  }
}

// A sale finished while the reconciliation asks the cloud, after it read the
// queue, has its own document queued: it is not rebuilt beside it.
TEST_F(Reconciliacion, UnaVentaTerminadaMientrasSeConsultaLaNubeNoSeRehace) {
  const std::string propio =
      R"({"factura":{"id_pos":"o1","total":10},"pagos":[{"id_pos":"g1","tipo_pago":"Zelle","monto":10}]})";
  // The hook fires once, when the request for the cloud's ids arrives, and writes the order, its
  // payment and its document together, as a sale finishing at that moment would.
  nube.fallar("POST", "/rest/v1/rpc/pos_obtener_ids_ventas_facturas", pruebas::Falla{.veces = 1, .alLlegar = [&] {
                pedido(Orden{});
                pago("o1", "g1", "Zelle", 10);
                encolar("propia", "ventas_facturas", "UPSERT", propio, 0);
              }});
  auto r = reconciliar();
  EXPECT_FALSE(r.error.has_value());
  // The whole payload is compared: the sale's own row must be the only one and must be unchanged.
  EXPECT_EQ(filas("SELECT id || '|' || payload_json FROM Sync_Outbox"), std::vector<std::string>{"propia|" + propio});
}

// A debt payment reaches the cloud by its own row, which waits for the sale
// and lowers the balance once; carried in a rebuilt document as well, it
// would stand there beside a balance that does not count it.
TEST_F(Reconciliacion, ElDocumentoRehechoNoLlevaLosAbonos) {
  // The sale was 6 paid and 4 owed. A later payment of 3 brings the debt row down to 1, but the
  // document must show the sale as it was made: 6 + 4 = 10.
  pedido(Orden{.saldo = 4});
  pago("o1", "g1", "Efectivo USD", 6);
  // Written out because pago leaves origen unset, and origen is what marks this row as a debt
  // payment.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, origen) VALUES ('a1', 'o1', 'Zelle', 3, "
      "'abono_local')");
  deuda("o1", 1);
  auto r = reconciliar();
  EXPECT_FALSE(r.error.has_value());
  auto d = documentos();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(pagos(d[0]), Json::parse(R"([{"tipo_pago":"Efectivo USD","monto":6}])"));
  EXPECT_EQ(d[0]["credito"]["monto_adeudado"], 4);
}

// An empty list from the function counts as an answer, namely that the cloud has no sales, so
// everything local is due up to the limit.
TEST_F(Reconciliacion, UnaListaVaciaDeLaFuncionRehaceHasta2000LasMasNuevasPrimero) {
  enTransaccion([](bd::Enlace& c) {
    for (int i = 0; i < 2001; ++i) {
      char id[16], fecha[40];
      std::snprintf(id, sizeof id, "v%04d", i);
      // v0000 gets 2026-06-01 00:00, the oldest date, and v2000 gets 2026-06-21 09:20, the newest.
      // With 2001 orders and room for 2000, v0000 is the one left out.
      std::snprintf(fecha, sizeof fecha, "2026-06-%02d %02d:%02d:00", 1 + i / 100, (i / 60) % 24, i % 60);
      // A failed ASSERT leaves only this lambda, not the test.
      ASSERT_TRUE(c.ejecutar("INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado, fecha_creacion) "
                             "VALUES (?, 's1', 'cajero-1', 5, 'venta_rapida', 'cobrado', ?)",
                             {id, fecha})
                      .has_value());
    }
  });
  auto r = reconciliar();
  EXPECT_EQ(r.aviso, "Hay 2000 ventas pendientes en cola local");
  // The search includes the quotes around the id, so it finds the whole value and not part of
  // another.
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox WHERE instr(payload_json, '\"v0000\"') > 0"), "0");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox WHERE instr(payload_json, '\"v2000\"') > 0"), "1");
  auto f = nube.solicitudes("POST", "/rest/v1/rpc/pos_obtener_ids_ventas_facturas");
  // One request is enough: an empty answer is not asked for again.
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].json(), (Json{{"p_sede_id", "s1"}}));
  EXPECT_EQ(f[0].cabecera("Authorization"), "Bearer " + token);
}

TEST_F(Reconciliacion, SinLaFuncionLaTablaDaComoMucho5000) {
  // A 404 means that the function does not exist there, which sends the reconciliation to the
  // table instead.
  nube.fallar("POST", "/rest/v1/rpc/pos_obtener_ids_ventas_facturas",
              pruebas::Falla{.estado = 404, .cuerpo = R"({"message":"no existe"})"});
  Json facturas = Json::array();
  // These rows go in first and fill the limit of 5000, so o1 and o2, though present in the cloud,
  // fall outside the reply and are queued again.
  for (int i = 0; i < 5000; ++i)
    facturas.push_back(Json{{"id", "n" + std::to_string(i)}, {"id_pos", "x" + std::to_string(i)}, {"sede_id", "s1"}});
  nube.insertar("ventas_facturas", facturas);
  enNube("o1");  // the 5001st
  enNube("o2");
  pedido(Orden{});
  pedido(Orden{.id = "o2", .creado = "2026-07-01T07:00:00-04:00"});
  // Refuses the first table read only; the second must then succeed with other credentials.
  nube.fallar("GET", "/rest/v1/ventas_facturas", pruebas::Falla{.estado = 401, .cuerpo = "{}", .veces = 1});
  auto r = reconciliar();
  EXPECT_EQ(r.aviso, "Hay 2 ventas pendientes en cola local");
  auto g = nube.solicitudes("GET", "/rest/v1/ventas_facturas");
  // The refused read and its repeat. The repeat carries the project key as bearer in place of the
  // session token.
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].consulta, "sede_id=eq.s1&select=id_pos&limit=5000");
  EXPECT_EQ(g[1].cabecera("Authorization"), "Bearer " + nube.clave());
}

TEST_F(Reconciliacion, SinRespuestaDeLaNubeNadaSeRehace) {
  pedido(Orden{});
  encolar("q", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"o1"}})", 900, "cuarentena", 3);
  // Both ways of asking have to fail: the function answers 503, and the table replies after 1500
  // ms while the client waits only 300 ms.
  nube.fallar("POST", "/rest/v1/rpc/pos_obtener_ids_ventas_facturas", pruebas::Falla{.estado = 503, .cuerpo = "{}"});
  nube.fallar("GET", "/rest/v1/ventas_facturas", pruebas::Falla{.demora = 1500ms});
  auto a = ajustes();
  a.timeoutCliente = 300ms;
  testing::internal::CaptureStderr();
  auto r = salida::reconciliarVentas(app, a);
  const std::string log = testing::internal::GetCapturedStderr();
  // An unreachable cloud is reported as a notice, not as an error.
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.aviso,
            "Sin conexión estable con la nube; las ventas locales están resguardadas y se sincronizarán "
            "automáticamente.");
  EXPECT_NE(log.find("[SyncWorker] No se pudo verificar estado en la nube; posponiendo reconciliación histórica "
                     "para evitar duplicados."),
            std::string::npos);
  // The function and the table both failed, yet the breaker counts one failure for the whole
  // attempt.
  EXPECT_EQ(interruptor().fallos(), 1);
  // Without knowing what the cloud holds, even the quarantined row stays as it was: neither
  // removed nor rebuilt.
  EXPECT_EQ(filas("SELECT id || '|' || estado FROM Sync_Outbox"), (std::vector<std::string>{"q|cuarentena"}));

  // Open, the breaker answers for it.
  (void)interruptor().recordTransientFailure();
  (void)interruptor().recordTransientFailure();
  // Forgets the earlier requests, so the empty list below speaks only for the call made with the
  // breaker open. That call must return the cooling notice without reaching the cloud.
  nube.limpiarSolicitudes();
  EXPECT_EQ(reconciliar().aviso, "Sincronización en enfriamiento preventivo (34s)");
  EXPECT_TRUE(nube.solicitudes().empty());
}

TEST_F(Reconciliacion, UnIdConComodinesNoTocaLasFilasDeOtro) {
  // In a LIKE pattern _ stands for any one character and % for any run, so a_1 would also match
  // ab1, and a%1 would match all three ids.
  pedido(Orden{.id = "a_1"});
  pedido(Orden{.id = "ab1"});
  pedido(Orden{.id = "a%1"});
  encolar("de-a_1", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"a_1"}})", 30, "fallido", 5);
  encolar("de-ab1", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"ab1"}})", 20, "fallido", 5);
  encolar("de-a%1", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"a%1"}})", 10, "fallido", 5);
  enNube("a_1");
  enNube("a%1");
  reconciliar();
  // The rows of the two sales in the cloud are gone. That of ab1, which the cloud lacks, survives
  // and goes from failed back to pending.
  EXPECT_EQ(filas("SELECT id || '|' || estado FROM Sync_Outbox"), (std::vector<std::string>{"de-ab1|pendiente"}));
}

// The notice depends on two counts, sales sent by the flush and rows left in the queue: only sent,
// both, only left, or neither.
TEST_F(Reconciliacion, LosCuatroAvisos) {
  struct Caso {
    int vendidas;   // sent by the flush
    int atascadas;  // left in the outbox
    const char* aviso;
  } casos[] = {
      {2, 0, "2 ventas sincronizadas exitosamente con Tarvo Web"},
      {1, 1, "1 ventas subidas. Quedan 1 ventas en cola por procesar"},
      {0, 2, "Hay 2 ventas pendientes en cola local"},
      {0, 0, "Todas las ventas locales están al día con Tarvo Web"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aviso);
    sql("DELETE FROM Sync_Outbox");
    sql("DELETE FROM Pedidos");
    vaciarNube();
    for (int i = 0; i < c.vendidas; ++i) pedido(Orden{.id = "bien" + std::to_string(i)});
    // Refused for good: their invoice names no branch the cloud knows.
    for (int i = 0; i < c.atascadas; ++i)
      encolar("mal" + std::to_string(i), "ventas_facturas", "UPSERT", R"({"factura":{"sede_id":"s1"}})", 5);
    // Ten rounds let the flush really send, unlike the default of zero.
    auto r = reconciliar(10);
    EXPECT_EQ(r.aviso, c.aviso);
    // The stuck rows must leave no invoice behind, so the cloud holds just the sales that were
    // sent.
    EXPECT_EQ(nube.filas("ventas_facturas").size(), static_cast<std::size_t>(c.vendidas));
  }
}

// The stop is signalled before the start, so none of the five orders is rebuilt, but what was
// already queued still goes out.
TEST_F(Reconciliacion, LaParadaCortaElRecorridoYElVaciadoIgualCorre) {
  for (int i = 0; i < 5; ++i) pedido(Orden{.id = "v" + std::to_string(i)});
  encolar("producto", "productos", "UPSERT", R"({"id":"p9","empresa_id":"e1","nombre":"Agua"})", 5);
  parada->disparar();
  auto r = reconciliar(10);
  EXPECT_TRUE(documentos().empty());
  // The one row sent is the product: the notice counts the rows the flush sent, whatever their
  // entity.
  EXPECT_EQ(r.aviso, "1 ventas sincronizadas exitosamente con Tarvo Web");
  EXPECT_EQ(nube.filas("productos").size(), 3u);
}

TEST_F(Reconciliacion, LasCuentasRecientesPidenSuCopiaEnVivo) {
  // The copies may be asked for from background tasks, so the list they share is guarded.
  std::mutex mu;
  std::vector<std::string> copias;
  pos::serviciosPos(app).sincronizarCuentaAbiertaEnVivo = [&](App&, const std::string& id) {
    std::lock_guard lk(mu);
    copias.push_back(id);
  };
  pedido(Orden{.id = "reciente", .estado = "abierto", .creado = "2026-07-01T07:00:00-04:00"});
  // Two days older than the others, so it is not copied.
  pedido(Orden{.id = "vieja", .estado = "abierto", .creado = "2026-06-29T07:00:00-04:00"});
  // An order without a date counts as recent rather than being skipped.
  pedido(Orden{.id = "sin-fecha", .estado = "abierto", .creado = ""});
  pedido(Orden{.id = "cerrada", .creado = "2026-07-01T07:00:00-04:00"});
  auto a = ajustes();
  // Recency is measured against the fixture's clock; with the real one the fixed dates above would
  // age and the result would change.
  a.reloj = [this] { return ahora(); };
  (void)salida::reconciliarVentas(app, a);
  // Waits for the background copies. The hook holds references to copias and mu, so they must be
  // finished before the list is read and the locals go away.
  app.tareas().detener(std::chrono::seconds(5));
  // The tasks may finish in any order.
  std::sort(copias.begin(), copias.end());
  EXPECT_EQ(copias, (std::vector<std::string>{"reciente", "sin-fecha"}));
}

TEST_F(Reconciliacion, LosErroresAntesDeLaNube) {
  // A branch id made only of spaces counts as missing.
  sql("UPDATE Configuracion_Local SET sede_id = '  '");
  auto r = salida::SincronizarVentasPendientes(app);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "configuración de sede no disponible");
  // An App without a database must give an error, not a crash. Both failures come back as errors,
  // unlike cloud trouble, which gives a notice.
  App sinBase{parada, nullptr};
  auto s = salida::SincronizarVentasPendientes(sinBase);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().mensaje, "base de datos local no disponible");
}

}  // namespace
}  // namespace tarvo::sync
