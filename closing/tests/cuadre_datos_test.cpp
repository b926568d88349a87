// The shift's figures per method: what a dated shift holds (its window, no
// stamped rows), what the period since the last Z holds, and the records
// behind each method.
#include <gtest/gtest.h>

#include <functional>

#include "closing/cuadre/datos_turno.h"
#include "closing/tests/cuadre_entorno.h"

namespace tarvo::closing {
namespace {

using Json = nlohmann::json;

// Checks what a shift shows per payment method, for a date or since the last Z, against orders,
// payments and debts written straight into a test database. The helpers here insert a sale or mark
// one as closed; the lists and the sums are then asked for and, in the table test, compared as
// short text. Other tests compare whole answers, so that field names and their order are checked
// along with the amounts. Rows must be in place before an answer is asked for, and the table test
// empties them between cases.
class DatosTurnoPrueba : public pruebas::EntornoCuadre {
 public:
  void venta(const std::string& id, double monto, const std::string& tipo = "Efectivo USD",
             const std::string& fecha = pruebas::kMomentoVenta) {
    pedido(pruebas::PedidoFila{.id = id, .total = monto, .fecha = fecha});
    pago(pruebas::PagoFila{.pedido = id, .tipo = tipo, .monto = monto, .fecha = fecha});
  }
  // Marks the order and its payments together, as a saved closing does. These tests insert no
  // closing row for 'cierre-1': a filled stamp is enough to take a sale out of a dated shift.
  void sellar(const std::string& pedidoId) {
    sql("UPDATE Pedidos SET cierre_turno_id = 'cierre-1' WHERE id = ?", {pedidoId});
    sql("UPDATE Pagos_Pedido SET cierre_turno_id = 'cierre-1' WHERE pedido_id = ?", {pedidoId});
  }
  // Gives the sums as compact JSON, one amount per method. A failed call is reported and also
  // returns "error", so the comparison that follows still has a value to show.
  std::string totales(const std::string& fecha) {
    auto r = llamar("ObtenerCierreMulticuentaPorFecha", Json::array({fecha}));
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return r ? r->dump() : "error";
  }
};

// Both methods are registered first because the undated sums list them even at zero. In the
// expected lists "S1:5.0a" reads as document, amount and marks, where a is a debt payment and r a
// refund.
TEST_F(DatosTurnoPrueba, CasosDelTurno) {
  metodo("Efectivo USD");
  metodo("Pago Móvil");
  const struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    // An empty date asks for the period since the last Z instead of one business date.
    std::string fecha;
    std::string listas;
    // When this is empty the sums are not compared; a case that expects no sums at all says {}
    // instead.
    std::string totales;
  } casos[] = {
      {"una venta y su método", [&] { venta("V1", 10); }, pruebas::kFechaVenta, "Efectivo USD=V1:10.0;",
       R"({"Efectivo USD":10.0})"},
      {"lo sellado sale de la fecha",
       [&] {
         venta("V1", 10);
         sellar("V1");
       },
       pruebas::kFechaVenta, "", "{}"},
      {"lo sellado sigue desde el último Z",
       [&] {
         // The same rows as the case before, asked for without a date. The stamp plays no part
         // there: with no Z recorded, the closed sale is still listed.
         venta("V1", 10);
         sellar("V1");
       },
       "", "Efectivo USD=V1:10.0;", ""},
      {"devoluciones de la línea y del total",
       [&] {
         // R1 takes its amount from the payment line, -3. R2 has a line of 0, so its amount falls
         // back to the order's total, -12. Both are marked as refunds and the method sums to -15.
         pedido("R1", -3);
         pago("R1", "Efectivo USD", -3);
         pedido("R2", -12);
         pago("R2", "Efectivo USD", 0);
       },
       pruebas::kFechaVenta, "Efectivo USD=R1:-3.0r R2:-12.0r;", R"({"Efectivo USD":-15.0})"},
      {"un crédito con su deuda pendiente, saldada o sin deuda",
       [&] {
         // The pending debt replaces the amount sold on credit: C1 sold 40 and still owes 25, so
         // it lists 25. C2 is settled and drops out. C3 has a credit line but no debt row, so its
         // own 40 stands, and the sum is 65. Both spellings of the method land under "Crédito".
         pedido("C1", 40);
         pago("C1", "Crédito", 40);
         cuenta("C1", 25);
         pedido("C2", 40);
         cuenta("C2", 0, "pagado");
         pedido("C3", 40);
         pago("C3", "Credito", 40);
       },
       pruebas::kFechaVenta, "Crédito=C1:25.0 C3:40.0;", R"({"Crédito":65.0})"},
      {"los pedidos de sistema solo con sus abonos",
       [&] {
         // The order dates from October and its 30 are pending, yet neither the sale nor the debt
         // is listed. Of its two payments the one marked abono_local enters, 5 under the
         // registered spelling "Pago Móvil"; the 7 without that origin stay out.
         pedido(pruebas::PedidoFila{.id = "S1", .total = 30, .fecha = "2026-10-01T10:00:00-04:00", .usuario = "sistema"});
         cuenta("S1", 30);
         pago(pruebas::PagoFila{.pedido = "S1", .tipo = "Pago Movil", .monto = 5, .origen = "abono_local"});
         pago(pruebas::PagoFila{.pedido = "S1", .tipo = "Efectivo USD", .monto = 7});
       },
       pruebas::kFechaVenta, "Pago Móvil=S1:5.0a;", R"({"Pago Móvil":5.0})"},
      {"los pagos traídos de la nube no cuentan",
       [&] {
         pedido("N1", 9);
         pago(pruebas::PagoFila{.pedido = "N1", .tipo = "Efectivo USD", .monto = 9, .origen = "sync_nube"});
       },
       pruebas::kFechaVenta, "", "{}"},
      {"el último segundo de la ventana entra y el siguiente no",
       [&] {
         // The window of 2026-12-14 runs from its midnight to 06:00:00 of the next day, both
         // included. The amounts are powers of two, so a sum tells which sales entered: 3 is A0
         // and A1, while A2 is one second late and A3 one second early.
         venta("A0", 1, "Efectivo USD", "2026-12-14T00:00:00-04:00");
         venta("A1", 2, "Efectivo USD", "2026-12-15T06:00:00-04:00");
         venta("A2", 4, "Efectivo USD", "2026-12-15T06:00:01-04:00");
         venta("A3", 8, "Efectivo USD", "2026-12-13T23:59:59-04:00");
       },
       pruebas::kFechaVenta, "Efectivo USD=A0:1.0 A1:2.0;", R"({"Efectivo USD":3.0})"},
      {"sin fecha: el resumen con sus ceros",
       [&] { venta("V1", 10); }, "", "Efectivo USD=V1:10.0;",
       R"({"Crédito":0.0,"Efectivo USD":10.0,"Pago Móvil":0.0})"},
      {"una línea de cero no es un pago", [&] {
         // 0.0005 is below what counts as a payment, so "Pago Móvil" does not appear at all, not
         // even with a zero.
         pedido("Z1", 5);
         pago("Z1", "Pago Movil", 0.0005);
         pago("Z1", "Efectivo USD", 5);
       },
       pruebas::kFechaVenta, "Efectivo USD=Z1:5.0;", R"({"Efectivo USD":5.0})"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases reuse ids such as V1, so the rows of the previous one must go before the next is
    // prepared. The registered methods stay.
    limpiarVentas();
    c.preparar();
    EXPECT_EQ(figuras(c.fecha), c.listas);
    if (!c.totales.empty()) EXPECT_EQ(totales(c.fecha), c.totales);
  }
}

// Compares the full text of the records. The name is trimmed, the raw type pago_movil becomes
// "Pago Móvil", and the man_ prefix of the payment's id is what sets esMontoManual.
TEST_F(DatosTurnoPrueba, ElRegistroDeUnPago) {
  pedido(pruebas::PedidoFila{.id = "V1", .total = 12});
  sql("UPDATE Pedidos SET nombre_eventual = '  Rosa  ' WHERE id = 'V1'");
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, cuenta_receptora_alias, "
      "comprobante_url, verificado) VALUES ('man_1', 'V1', 'pago_movil', 12, ?, '0412', 'Banesco', 'https://x/c.png', 1)",
      {pruebas::kMomentoVenta});
  pedido(pruebas::PedidoFila{.id = "V2", .total = 3});
  // An empty payment time does not drop the row from the dated list, and columns left out of the
  // insert read as empty text or false.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) VALUES ('p2', 'V2', 'Zelle', 3, '')");
  auto r = ObtenerClientesTurnoPorFecha(app, pruebas::kFechaVenta);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(r->dump(),
            R"({"Pago Móvil":[{"pagoId":"man_1","cliente":"Rosa","ventaMonto":12.0,"numeroDocumento":"V1",)"
            R"("referencia":"0412","cuentaReceptoraAlias":"Banesco","comprobanteUrl":"https://x/c.png",)"
            R"("verificado":true,"esMontoManual":true,"esAbono":false,"esReembolso":false}],)"
            R"("Zelle":[{"pagoId":"p2","cliente":"Cliente General","ventaMonto":3.0,"numeroDocumento":"V2",)"
            R"("referencia":"","cuentaReceptoraAlias":"","comprobanteUrl":"","verificado":false,)"
            R"("esMontoManual":false,"esAbono":false,"esReembolso":false}]})");

  // A debt with no payment line is enough for a credit record. It carries three fields, since
  // there is no payment whose id, reference or proof could be shown.
  pedido(pruebas::PedidoFila{.id = "C1", .total = 40});
  cuenta("C1", 40);
  const auto credito = ObtenerClientesTurnoPorFecha(app, pruebas::kFechaVenta).value()["Crédito"];
  EXPECT_EQ(credito.dump(), R"([{"cliente":"Cliente General","ventaMonto":40.0,"numeroDocumento":"C1"}])");
}

// The page's answer is written straight as text: the same bytes as the
// records' document dumped by the bridge, for a day and since the last Z,
// payments and credit sales, a name that is not valid UTF-8 and one to escape.
TEST_F(DatosTurnoPrueba, ElTextoDeLaRespuestaEsElDelDocumento) {
  venta("V1", 12, "pago_movil");
  // The cast keeps the bytes as they are, so the stored name holds an FF, a byte that UTF-8 does
  // not allow.
  sql("UPDATE Pedidos SET nombre_eventual = CAST(X'526FFF7361' AS TEXT) WHERE id = 'V1'");
  venta("V2", 3, "Zelle");
  sql("UPDATE Pedidos SET nombre_eventual = 'Ana \"la\" de\\ 5' WHERE id = 'V2'");
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, verificado, origen) "
      "VALUES ('man_9', 'V2', 'Efectivo USD', -1.25, ?, 1, 'abono_local')",
      {pruebas::kMomentoVenta});
  pedido(pruebas::PedidoFila{.id = "C1", .total = 40});
  cuenta("C1", 40);
  // The replace handler is needed because the JSON library's default dump throws on invalid UTF-8;
  // with it the bad byte becomes the replacement character.
  const auto comoLoDaElPuente = [](const nlohmann::ordered_json& j) {
    return puente::Json(j).dump(-1, ' ', false, puente::Json::error_handler_t::replace);
  };
  const struct {
    const char* op;
    Json args;
    std::function<Resultado<nlohmann::ordered_json>()> documento;
  } casos[] = {
      {"ObtenerClientesTurnoPorFecha", Json::array({pruebas::kFechaVenta}),
       [&] { return ObtenerClientesTurnoPorFecha(app, pruebas::kFechaVenta); }},
      {"ObtenerClientesTurnoPorFecha", Json::array({""}), [&] { return ObtenerClientesTurnoPorFecha(app, ""); }},
      {"ObtenerClientesTurno", Json::array(), [&] { return ObtenerClientesTurno(app); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.op) + c.args.dump());
    auto doc = c.documento();
    ASSERT_TRUE(doc.has_value()) << doc.error().mensaje;
    // Four methods prove that no kind of record is missing before the texts are compared: Pago
    // Móvil, Zelle, Efectivo USD and Crédito. Without this, two empty answers would also match.
    ASSERT_EQ(doc->size(), 4u) << doc->dump();
    auto texto = ops.llamarTexto(c.op, c.args);
    ASSERT_TRUE(texto.has_value()) << texto.error().mensaje;
    EXPECT_EQ(*texto, comoLoDaElPuente(*doc));
  }
}

// With branch S1 set, its own sale and the one with a blank branch count, while S2's does not: 1
// and 4 are listed, 2 is not. A date in another format is an error that quotes it, not an empty
// shift.
TEST_F(DatosTurnoPrueba, LaRamaYUnaFechaInvalida) {
  ajustes("sede_id = 'S1'");
  pedido(pruebas::PedidoFila{.id = "V1", .total = 1, .sede = "S1"});
  pago("V1", "Efectivo USD", 1);
  pedido(pruebas::PedidoFila{.id = "V2", .total = 2, .sede = "S2"});
  pago("V2", "Efectivo USD", 2);
  pedido(pruebas::PedidoFila{.id = "V3", .total = 4, .sede = ""});
  pago("V3", "Efectivo USD", 4);
  EXPECT_EQ(figuras(pruebas::kFechaVenta), "Efectivo USD=V1:1.0 V3:4.0;");
  for (const char* op : {"ObtenerClientesTurnoPorFecha", "ObtenerCierreMulticuentaPorFecha"}) {
    auto r = llamar(op, Json::array({"14/12/2026"}));
    ASSERT_FALSE(r.has_value()) << op;
    EXPECT_EQ(r.error().mensaje, "fecha inválida \"14/12/2026\": se espera AAAA-MM-DD");
  }
}

// Since the newest Z: strictly after its instant, whatever its text's form.
TEST_F(DatosTurnoPrueba, DesdeElUltimoZ) {
  venta("V1", 1, "Efectivo USD", "2026-12-14T08:00:00-04:00");
  venta("V2", 2, "Efectivo USD", "2026-12-14T08:00:01-04:00");
  auto r = llamar("ObtenerClientesTurno");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(resumen(*r), "Efectivo USD=V1:1.0 V2:2.0;");
  // 12:00:00Z is 08:00:00-04:00, the very instant of V1, which therefore drops out, while V2 one
  // second later stays. Compared as text, V2's "08:00:01" would sort before "12:00:00" and be
  // lost.
  sql("INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema, total_fisico, tipo_reporte) "
      "VALUES (1, '2026-12-14T12:00:00Z', 0, 0, 'Z')");
  EXPECT_EQ(resumen(llamar("ObtenerClientesTurno").value()), "Efectivo USD=V2:2.0;");
}

// A database whose payments predate reference, proof and origin.
TEST_F(DatosTurnoPrueba, UnaBaseAntiguaSinLasColumnasNuevas) {
  sql("DROP TABLE Pagos_Pedido");
  sql("CREATE TABLE Pagos_Pedido (id TEXT PRIMARY KEY, pedido_id TEXT NOT NULL, tipo_pago TEXT NOT NULL, "
      "monto REAL NOT NULL, fecha_pago TEXT DEFAULT '', cierre_turno_id TEXT DEFAULT '')");
  pedido("V1", 10);
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) VALUES ('p1', 'V1', 'Zelle', 10, ?)",
      {pruebas::kMomentoVenta});
  pedido("V2", 5);
  // p2 is stamped, so the dated list omits it, but it returns in the list since the last Z at the
  // end of the test.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, cierre_turno_id) VALUES ('p2', 'V2', 'Zelle', 5, 'c')");
  pedido(pruebas::PedidoFila{.id = "S1", .total = 7, .usuario = "sistema"});
  // Without an origin column nothing marks p3 as a debt payment, so the system order's 7 appear in
  // neither list.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('p3', 'S1', 'Zelle', 7)");
  auto r = ObtenerClientesTurnoPorFecha(app, pruebas::kFechaVenta);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->dump(), R"({"Zelle":[{"pagoId":"p1","cliente":"Cliente General","ventaMonto":10.0,)"
                       R"("numeroDocumento":"V1","referencia":"","cuentaReceptoraAlias":"","comprobanteUrl":"",)"
                       R"("verificado":false,"esMontoManual":false,"esAbono":false,"esReembolso":false}]})");
  EXPECT_EQ(resumen(ObtenerClientesTurno(app).value()), "Zelle=V1:10.0 V2:5.0;");
}

}  // namespace
}  // namespace tarvo::closing
