// Refunds as credit notes: the order, its negative lines and payment, the
// refund form of the sale document, the rate rule, and the refusals that
// write nothing.
#include "pos/reembolsos/reembolso.h"

#include <gtest/gtest.h>

#include "pos/tests/correccion_entorno.h"

namespace tarvo::pos {
namespace {

using nube_local::Json;

// The tests refund a seeded sale with ProcesarReembolso and read back what it wrote: a new order
// with negative amounts, its lines and payment, and a document in Sync_Outbox. The credit note is
// recognised by its negative total, so these tests make at most one refund each. Refusals and
// failures are checked by comparing a snapshot of the database from before and after the call. The
// note's number and rate rules are also tested alone, without a database.
const std::string kLineasReembolso = R"([
  {"id_detalle":"d1","producto_id":"P001","nombre":"Arepa","cantidadOriginal":2,"precio_unitario":4.25,"cantidadDevolver":2},
  {"id_detalle":"d2","producto_id":"P002","nombre":"Jugo","cantidadOriginal":1,"precio_unitario":12,"cantidadDevolver":1}])";

class Reembolso : public pruebas::EntornoCorreccion {
 protected:
  void SetUp() override {
    pruebas::EntornoCorreccion::SetUp();
    // The settings rate is 36 + 0.5 = 36.5, deliberately unlike the sale's 40, so a result shows
    // which one was used.
    sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 36, puntos_ajuste = 0.5 WHERE id = 1");
    // The total matches the two refund lines: 2 × 4.25 + 1 × 12 = 20.5.
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, mesero_nombre, total, tasa_bcv, "
        "tipo, estado) VALUES ('venta-1', 'S1', 'u1', 'c-9', 'Rosa', 'Luis', 20.5, 40, 'mesa', 'cobrado')");
  }
  // The defaults refund the whole sale in cash, so each test spells out only what it changes.
  Resultado<void> reembolsar(const std::string& id, const std::string& lineas = kLineasReembolso,
                             const std::string& metodo = "Efectivo USD") {
    return ProcesarReembolso(app, id, lineas, metodo);
  }
  // The credit note: the order that is not the refunded sale.
  std::string nota() { return texto("SELECT id FROM Pedidos WHERE total < 0"); }
  // Picks the queued sale document; the test must have queued exactly one for this to be
  // unambiguous.
  Json documento() {
    return Json::parse(
        texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND "
              "operacion = 'UPSERT'"));
  }
};

TEST_F(Reembolso, DosLineasDanUnaNotaDeCreditoNegativa) {
  ASSERT_TRUE(reembolsar("venta-1").has_value());
  const std::string id = nota();
  // The note gets an id of its own with the length of a UUID in text form.
  ASSERT_EQ(id.size(), 36u);
  // The tip and discount need IFNULL because joining a NULL would make the whole text NULL.
  EXPECT_EQ(texto("SELECT sede_id || '|' || cliente_id || '|' || nombre_eventual || '|' || mesero_nombre || '|' || "
                  "usuario_id || '|' || tipo || '|' || estado || '|' || total || '|' || tasa_bcv || '|' || "
                  "IFNULL(propina, 0) || '|' || IFNULL(descuento, 0) FROM Pedidos WHERE id = ?",
                  {id}),
            "S1|c-9|Rosa|Luis|u1|mesa|cobrado|-20.5|40.0|0.0|0.0");
  const std::string fecha = texto("SELECT fecha_creacion FROM Pedidos WHERE id = ?", {id});
  // Twenty characters is a UTC time to the second, such as 2026-04-10T16:00:00Z, without fractions
  // or a numeric offset.
  EXPECT_EQ(fecha.size(), 20u);
  EXPECT_TRUE(fecha.ends_with("Z")) << fecha;
  // The note is created already closed, so both dates are the same instant.
  EXPECT_EQ(texto("SELECT fecha_cierre FROM Pedidos WHERE id = ?", {id}), fecha);
  // The quantity carries the minus sign and the unit price stays positive. The inner ORDER BY
  // gives the joined text a fixed order.
  EXPECT_EQ(texto("SELECT group_concat(producto_id || ':' || nombre_producto || ':' || cantidad || ':' || "
                  "precio_unitario, ',') FROM (SELECT * FROM Detalles_Pedido WHERE pedido_id = ? ORDER BY producto_id)",
                  {id}),
            "P001:Arepa:-2.0:4.25,P002:Jugo:-1.0:12.0");
  EXPECT_EQ(texto("SELECT tipo_pago || ':' || monto || ':' || fecha_pago || ':' || origen FROM Pagos_Pedido WHERE "
                  "pedido_id = ?",
                  {id}),
            "Efectivo USD:-20.5:" + fecha + ":venta_local");
  // The refunded sale is left as it was.
  EXPECT_EQ(texto("SELECT total || estado FROM Pedidos WHERE id = 'venta-1'"), "20.5cobrado");

  // The payment's id is generated, so it is read back to build the expected document.
  const std::string pagoId = texto("SELECT id FROM Pagos_Pedido WHERE pedido_id = ?", {id});
  // Line totals follow the negative quantities: -2 × 4.25 = -8.5 and -1 × 12 = -12, which add up
  // to the note's -20.5. Each line id joins the order id, the product and the line's position from
  // 0, which keeps it unique even if a product is repeated.
  const Json esperado = {
      {"factura",
       {{"id_pos", id},
        {"numero_documento", "NC-venta-1"},
        {"tipo_documento", "REEMBOLSO"},
        {"fecha_venta", fecha},
        {"total", -20.5},
        {"descuento", 0},
        {"tasa_bcv", 40},
        {"cajero_nombre", "Ana"},
        {"mesero_nombre", "Luis"},
        {"sede_id", "S1"},
        {"cliente_id", "c-9"},
        {"cliente_nombre", "Rosa"}}},
      {"detalles", Json::array({{{"id_pos", id + "-P001-0"},
                                 {"producto_id", "P001"},
                                 {"producto_id_pos", "P001"},
                                 {"cantidad", -2},
                                 {"precio_unitario", 4.25},
                                 {"total", -8.5},
                                 {"descuento", 0}},
                                {{"id_pos", id + "-P002-1"},
                                 {"producto_id", "P002"},
                                 {"producto_id_pos", "P002"},
                                 {"cantidad", -1},
                                 {"precio_unitario", 12},
                                 {"total", -12},
                                 {"descuento", 0}}})},
      {"pagos", Json::array({{{"id_pos", pagoId}, {"tipo_pago", "Efectivo USD"}, {"monto", -20.5}}})}};
  EXPECT_EQ(documento(), esperado);
  // Json treats 0 and 0.0 as equal, so the comparison above cannot tell them apart; the stored
  // text can.
  const std::string crudo = texto("SELECT payload_json FROM Sync_Outbox");
  EXPECT_NE(crudo.find(R"("descuento":0,)"), std::string::npos) << crudo;  // the integer 0
  // The key must not be written into the queued document.
  EXPECT_EQ(crudo.find("master_key"), std::string::npos);
}

TEST(NumeroNotaCredito, VeinteBytesSinPartirUnCaracter) {
  const std::string uuid = "7c1d2e3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
  // The prefix takes 3 of the 20 bytes, which leaves 17 for the id.
  EXPECT_EQ(numeroNotaCredito(uuid), "NC-" + uuid.substr(0, 17));
  // "ñ" takes bytes 20 and 21 of "NC-" + this id.
  EXPECT_EQ(numeroNotaCredito("abcdefghijklmnopñq"), "NC-abcdefghijklmnop");
  // An id that fits is neither cut nor padded.
  EXPECT_EQ(numeroNotaCredito("corto"), "NC-corto");
}

TEST(TasaReembolso, UnaTasaGuardadaDeHastaUnoSeReemplaza) {
  struct Caso {
    double guardada, ajustes, esperada;
  };
  // A stored rate above 1 is kept. From 1 down it gives way to the settings rate, which is itself
  // raised to at least 1: a stored 0 with settings of 0.5 gives 1. A stored 1 falls on the
  // replaced side, so it becomes 2.
  for (const auto& c : {Caso{0.9, 36.5, 36.5}, Caso{0.9, 1, 1}, Caso{0, 0.5, 1}, Caso{40, 36.5, 40}, Caso{1, 2, 2}}) {
    EXPECT_DOUBLE_EQ(tasaDeReembolso(c.guardada, c.ajustes), c.esperada) << c.guardada << " " << c.ajustes;
  }
}

TEST_F(Reembolso, LaTasaBajaTomaLaDeLosAjustes) {
  // Rewrites the sale's 40 to a value low enough to be replaced.
  sql("UPDATE Pedidos SET tasa_bcv = 0.9 WHERE id = 'venta-1'");
  ASSERT_TRUE(reembolsar("venta-1").has_value());
  EXPECT_EQ(texto("SELECT tasa_bcv FROM Pedidos WHERE id = ?", {nota()}), "36.5");
  // The order and its document must carry the same rate.
  EXPECT_EQ(documento()["factura"]["tasa_bcv"], 36.5);
}

TEST_F(Reembolso, LasRefusasNoEscribenNada) {
  sql("INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado) VALUES ('anulada', 'S1', 'u1', 10, "
      "'venta_rapida', 'anulado')");
  struct Caso {
    const char* nombre;
    std::string id, lineas, prefijo;
  };
  // The second and third cases share a prefix: text that is not JSON and a quantity sent as a
  // string are both refused while reading the lines.
  const Caso casos[] = {
      {"venta desconocida", "no-existe", kLineasReembolso, "pedido original no encontrado: "},
      {"líneas que no son JSON", "venta-1", "[{", "error leyendo detalles de reembolso: "},
      {"cantidad de otro tipo", "venta-1", R"([{"producto_id":"P1","cantidadDevolver":"2"}])",
       "error leyendo detalles de reembolso: "},
      {"venta anulada", "anulada", kLineasReembolso, "no se puede reembolsar una venta anulada"},
  };
  // Taken after the annulled sale is inserted, so that row is part of the expected state.
  const std::string antes = instantanea();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto r = reembolsar(c.id, c.lineas);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().mensaje.starts_with(c.prefijo)) << r.error().mensaje;
    EXPECT_GT(r.error().mensaje.size(), c.prefijo.size() - 1);
    // Checked after every case, so a partial write is pinned to the refusal that left it.
    EXPECT_EQ(instantanea(), antes);
  }
}

TEST_F(Reembolso, SiLaColaFallaNoQuedaReembolso) {
  const std::string antes = instantanea();
  // Makes the insert into the queue fail, whatever else the refund has written by then.
  sql("CREATE TRIGGER falla BEFORE INSERT ON Sync_Outbox BEGIN SELECT RAISE(ABORT, 'cola bloqueada'); END");
  const auto r = reembolsar("venta-1");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("cola bloqueada"), std::string::npos) << r.error().mensaje;
  // The order, its lines and its payment must be undone with the failed queue insert; otherwise a
  // refund would exist locally that is never sent.
  EXPECT_EQ(instantanea(), antes);
}

// One connection, so the foreign keys can be switched off for it.
class ReembolsoEnMemoria : public pruebas::EntornoPos {};

TEST_F(ReembolsoEnMemoria, UnCajeroSinFilaDaNombreVacio) {
  // Sales imported before the cashiers' table was kept whole.
  sql("PRAGMA foreign_keys = OFF");
  // The cashier "ido" has no row, which the insert can only get away with while foreign keys are
  // off.
  sql("INSERT INTO Pedidos (id, sede_id, usuario_id, total, tasa_bcv, tipo, estado) VALUES ('vieja', 'S1', 'ido', 5, "
      "40, 'venta_rapida', 'cobrado')");
  ASSERT_TRUE(ProcesarReembolso(app, "vieja",
                                R"([{"producto_id":"P1","nombre":"Té","cantidadDevolver":1,"precio_unitario":5}])",
                                "Efectivo USD")
                  .has_value());
  const Json doc = Json::parse(texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = 'ventas_facturas'"));
  // A cashier who cannot be found gives an empty name and does not block the refund.
  EXPECT_EQ(doc["factura"]["cajero_nombre"], "");
  // The note still keeps the original cashier's id.
  EXPECT_EQ(texto("SELECT usuario_id FROM Pedidos WHERE total < 0"), "ido");
}

TEST_F(Reembolso, ElPuenteLoOfrece) {
  // A method other than the default proves that the third argument reaches the payment.
  auto r = llamar("ProcesarReembolso", Json::array({"venta-1", kLineasReembolso, "Zelle"}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(texto("SELECT tipo_pago FROM Pagos_Pedido WHERE pedido_id = ?", {nota()}), "Zelle");
}

}  // namespace
}  // namespace tarvo::pos
