// Debt payments: the amounts, the one transaction with its outbox row, the
// spread oldest first, the drawer and the receipt on a capture printer, and
// the immediate send.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <thread>

#include "closing/deudas/abonos.h"
#include "closing/deudas/comprobante_abono.h"
#include "closing/deudas/envio_abono.h"
#include "closing/tests/deudas_entorno.h"
#include "printing/cola_app.h"
#include "printing/recibos/imprimir_ticket.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo::closing::deudas {
namespace {

using nube_local::Falla;
using pruebas::Json;
using pruebas::kEmpresa;
using pruebas::kSede;

// The length is given by hand because the third byte is zero; built from the bare literal, the
// view would end after two bytes and match no captured pulse.
constexpr std::string_view kPulso{"\x1B\x70\x00\x19\x19", 5};

// Fixture for payments on a till with one capture printer and no cloud session. Tests that need
// the cloud set the master key themselves.
class Abonos : public pruebas::EntornoDeudas {
 protected:
  void SetUp() override {
    EntornoDeudas::SetUp();
    app.estado<ColaDeApp>().cola = &captura.cola;
    // A rate of 40 and a single copy are what the amounts and document counts below rely on.
    sql("UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
        "copias_recibo = 1, recibo_moneda = 'usd', tasa_bcv_nube = 40, puntos_ajuste = 0 WHERE id = 1");
    sinNube();
    // The sale receipt's printer, each receipt kept as it was handed over.
    pos::serviciosPos(app).ImprimirReciboRaw = [this](App& a, const pos::Recibo& r, const ConfigLocal& c) {
      // Keeps a copy of the receipt and then calls the real printing function, so a test can check
      // both the data and the printed bytes. Tests read the vector without this lock, so
      // background work has to be over first, as pagar makes sure.
      std::lock_guard lk(m);
      recibos.push_back(r);
      return ImprimirReciboRaw(a, r, c);
    };
  }

  // Payments stay local: no session.
  void sinNube() { ASSERT_TRUE(ClearMasterKey(app).has_value()); }

  // Pays through the bridge, as the interface would. The defaults, Zelle and no receipt, leave the
  // printer idle, so any captured document comes from what the test asked for.
  Resultado<Json> pagar(const std::string& deuda, double monto, const std::string& metodo = "Zelle",
                        const std::string& ref = "", bool imprimir = false) {
    auto r = llamar("RegistrarPagoDeuda", Json::array({deuda, monto, metodo, ref, imprimir}));
    // Printing and sending continue after the call has returned; without this wait, checks on
    // captures, receipts or outbox states would race with them.
    EXPECT_TRUE(tareasTerminadas());
    return r;
  }

  std::vector<std::string> crudos() const {
    std::vector<std::string> r;
    for (const auto& n : captura.archivos())
      if (n.ends_with(".raw")) r.push_back(pruebas::leerArchivo(captura.dir.ruta() / n));
    return r;
  }

  // Counts only the documents that are exactly the drawer pulse. A receipt is longer, so it never
  // counts here.
  int pulsos() const {
    int n = 0;
    for (const auto& c : crudos()) n += c == kPulso;
    return n;
  }

  std::string estadoCola() { return texto("SELECT group_concat(estado, ',') FROM Sync_Outbox"); }

  pruebas::Captura captura{{"caja"}};
  std::mutex m;
  std::vector<pos::Recibo> recibos;
};

TEST_F(Abonos, ImportesDeUnAbono) {
  struct Caso {
    double monto;
    double aplicado, vuelto, nuevo;
    const char* estado;
  };
  // Paying 12.5 on a debt of 10 applies 10 and returns 2.5. With 9.99 a cent is left and the debt
  // stays pending; with 9.996 the remaining 0.004 rounds to nothing and it is settled, while the
  // applied amount keeps its third decimal.
  const Caso casos[] = {{12.5, 10, 2.5, 0, "pagado"}, {9.99, 9.99, 0, 0.01, "pendiente"}, {9.996, 9.996, 0, 0, "pagado"}};
  int i = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.monto);
    // Each case has its own debt and order, d1 with pd1 and so on, so the payment can be found by
    // its order.
    const std::string id = fmt::format("d{}", ++i);
    deudaLocal(id, "p" + id, 10, "2026-11-01T10:00:00-04:00", "cli-1", "Luis");
    auto r = pagar(id, c.monto);
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ((*r)["deuda_id"], id);
    EXPECT_DOUBLE_EQ((*r)["deuda_anterior"].get<double>(), 10);
    EXPECT_DOUBLE_EQ((*r)["monto_abonado"].get<double>(), c.aplicado);
    EXPECT_DOUBLE_EQ((*r)["vuelto_usd"].get<double>(), c.vuelto);
    EXPECT_DOUBLE_EQ((*r)["nuevo_saldo"].get<double>(), c.nuevo);
    EXPECT_EQ((*r)["estado"], c.estado);
    EXPECT_EQ((*r)["sincronizado_nube"], false);
    // With no other number set, the document is known by its order id.
    EXPECT_EQ((*r)["numero_documento"], "p" + id);
    EXPECT_EQ(texto("SELECT estado FROM Cuentas_Por_Cobrar WHERE id = ?", {id}), c.estado);
    // The payment, its outbox row and its payload share one id and one time.
    const std::string pago = texto("SELECT id FROM Pagos_Pedido WHERE pedido_id = ?", {"p" + id});
    // Three decimals, so that a stored 10.00 could not pass for 9.996.
    EXPECT_EQ(texto("SELECT origen || '|' || printf('%.3f', monto) || '|' || tipo_pago FROM Pagos_Pedido WHERE id = ?",
                    {pago}),
              fmt::format("abono_local|{:.3f}|Zelle", c.aplicado));
    // The row is looked up by the payment's id, so finding it already proves that both share it.
    // It stays 'pendiente' because there is no session to send it with.
    const Json p = Json::parse(texto("SELECT payload_json FROM Sync_Outbox WHERE id = ? AND entidad = 'abono_credito' "
                                     "AND operacion = 'INSERT' AND estado = 'pendiente'",
                                     {pago}));
    EXPECT_EQ(p["pago_id"], pago);
    EXPECT_EQ(p["deuda_id"], id);
    EXPECT_EQ(p["sede_id"], kSede);
    // The rate of the moment travels in the payload, so a later send does not depend on the
    // settings of that day.
    EXPECT_EQ(p["tasa_cambio"], 40);
    EXPECT_EQ(p["fecha_pago"], texto("SELECT fecha_pago FROM Pagos_Pedido WHERE id = ?", {pago}));
    EXPECT_TRUE(p["fecha_pago"].get<std::string>().ends_with("Z"));
    // The key is not stored with the payment; the sender receives it as a separate argument.
    EXPECT_FALSE(p.contains("master_key"));
  }
}

TEST_F(Abonos, ElMetodoVacioEsEfectivoYAbreLaGaveta) {
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00");
  // A method of only blanks counts as empty and is saved as "Efectivo USD".
  ASSERT_TRUE(pagar("d1", 1, " ").has_value());
  EXPECT_EQ(texto("SELECT tipo_pago FROM Pagos_Pedido WHERE pedido_id = 'p1'"), "Efectivo USD");
  EXPECT_EQ(pulsos(), 1);
  ASSERT_TRUE(pagar("d1", 1, "Pago Móvil").has_value());
  // Cash is recognised whatever the case and the currency, so this is the second pulse; the mobile
  // payment before it gave none.
  ASSERT_TRUE(pagar("d1", 1, "EFECTIVO Bs").has_value());
  EXPECT_EQ(pulsos(), 2);
  // No receipt was requested, so the two pulses are all that reached the printer.
  EXPECT_EQ(crudos().size(), 2u);
}

// The amount is checked before the balance: paying 0 on the settled d1 complains about the amount,
// not about the debt.
TEST_F(Abonos, UnaDeudaSaldadaSeRechazaSinEscribir) {
  deudaLocal("d1", "p1", 0, "2026-11-01T10:00:00-04:00");
  for (const auto& [id, monto, error] : std::vector<std::tuple<std::string, double, std::string>>{
           {"d1", 5, "esta deuda ya se encuentra saldada"},
           {"d1", 0, "el monto a abonar debe ser mayor a 0"},
           {"d1", -3, "el monto a abonar debe ser mayor a 0"},
           {"nadie", 5, "cuenta por cobrar no encontrada: no existe una deuda con ese id"}}) {
    auto r = pagar(id, monto);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, error);
  }
  // Neither count can be negative, so a sum of 0 means both tables are empty.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido") + contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
}

TEST_F(Abonos, ElAbonoGlobalPagaDeLaMasAntigua) {
  struct Caso {
    double monto;
    std::vector<std::string> saldos;  // October, November, December
    int afectadas;
    double abonado, nuevo, vuelto;
  };
  // With 25, October takes 20 and November 5 of its 10; December is untouched and 5 + 5 = 10 is
  // left. With 40 the three debts take 35 and 5 comes back as change.
  const Caso casos[] = {{25, {"pagado|0.00", "pendiente|5.00", "pendiente|5.00"}, 2, 25, 10, 0},
                        {40, {"pagado|0.00", "pagado|0.00", "pagado|0.00"}, 3, 35, 0, 5}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.monto);
    sql("DELETE FROM Cuentas_Por_Cobrar");
    // Inserted out of date order, so a spread that followed the order of insertion would fail.
    deudaLocal("nov", "p-nov", 10, "2026-11-01", "", "Rosa");
    deudaLocal("oct", "p-oct", 20, "2026-10-15", "", "Rosa");
    deudaLocal("dic", "p-dic", 5, "2026-12-01", "", "Rosa");
    sql("UPDATE Cuentas_Por_Cobrar SET numero_documento = 'F-' || id");
    // The receipts of the earlier case are still in the vector, so each case counts from here.
    const std::size_t antes = recibos.size();
    auto r = llamar("RegistrarAbonoGlobalSede", Json::array({"LOCAL_ROSA", "Rosa", c.monto, "Zelle", "", true}));
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    ASSERT_TRUE(tareasTerminadas());
    EXPECT_EQ((*r)["facturas_afectadas"], c.afectadas);
    EXPECT_DOUBLE_EQ((*r)["deuda_anterior"].get<double>(), 35);
    EXPECT_DOUBLE_EQ((*r)["monto_abonado"].get<double>(), c.abonado);
    EXPECT_DOUBLE_EQ((*r)["nuevo_saldo"].get<double>(), c.nuevo);
    EXPECT_DOUBLE_EQ((*r)["vuelto_usd"].get<double>(), c.vuelto);
    EXPECT_EQ((std::vector<std::string>{deuda("oct"), deuda("nov"), deuda("dic")}), c.saldos);
    // One receipt for the whole payment, without document or phone.
    ASSERT_EQ(recibos.size(), antes + 1);
    EXPECT_EQ(recibos.back().pedido_id, fmt::format("GLOBAL ({} FAC)", c.afectadas));
    EXPECT_EQ(recibos.back().cliente, "Rosa");
    EXPECT_EQ(recibos.back().documento + recibos.back().telefono, "");
    // The receipt totals what was applied: 35 when 40 was handed over, not 40.
    EXPECT_DOUBLE_EQ(recibos.back().total, c.abonado);
  }
  auto nada = llamar("RegistrarAbonoGlobalSede", Json::array({"LOCAL_NADIE", "Nadie", 5, "Zelle", "", false}));
  ASSERT_FALSE(nada.has_value());
  EXPECT_EQ(nada.error().mensaje, "el cliente no tiene facturas pendientes en esta sede");
}

TEST_F(Abonos, SiLaColaFallaElAbonoEnteroSeDeshace) {
  {
    // A debt whose order this till never had: the payment would create it.
    auto c = app.db()->prestar();
    ASSERT_TRUE(c.has_value());
    // SQLite would refuse a debt whose order does not exist. The setting belongs to the
    // connection, which is only borrowed, so it is switched on again before the block ends and
    // gives it back.
    ASSERT_TRUE(c->ejecutar("PRAGMA foreign_keys = OFF"));
    ASSERT_TRUE(c->ejecutar("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado, sede_id) "
                            "VALUES ('d1', 'p-nube', 10, 'pendiente', 'sede-1')"));
    ASSERT_TRUE(c->ejecutar("PRAGMA foreign_keys = ON"));
  }
  // Makes the outbox insert fail while the rest of the payment could still be written, which is
  // the failure that a single transaction has to undo.
  sql("CREATE TRIGGER sin_cola BEFORE INSERT ON Sync_Outbox BEGIN SELECT RAISE(ABORT, 'cola llena'); END");
  auto r = pagar("d1", 4);
  ASSERT_FALSE(r.has_value());
  // Each layer puts its own context in front, and the trigger's text arrives at the end.
  EXPECT_EQ(r.error().mensaje, "error registrando abono: error encolando cambio para la nube: error ejecutando consulta: cola llena");
  EXPECT_EQ(deuda("d1"), "pendiente|10.00");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido"), 0);
  // The order that the payment would have created for the debt must be gone too, not only the
  // payment.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 0);
}

// The payments add up to 13 against a debt of 10. If both read the balance before either wrote,
// they would apply 13 and give no change.
TEST_F(Abonos, DosAbonosALaVezNoPierdenNinguno) {
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00");
  // Both start as failures, so a call that never ran cannot pass for a success.
  Resultado<Json> a = fallo("sin correr"), b = fallo("sin correr");
  std::thread t([&] { a = llamar("RegistrarPagoDeuda", Json::array({"d1", 6, "Zelle", "", false})); });
  b = llamar("RegistrarPagoDeuda", Json::array({"d1", 7, "Zelle", "", false}));
  t.join();
  ASSERT_TRUE(a.has_value() && b.has_value());
  // Whichever went first took its whole amount; the other the rest.
  std::multiset<double> aplicados{(*a)["monto_abonado"].get<double>(), (*b)["monto_abonado"].get<double>()};
  // If 6 goes first, 4 is left for the other; if 7 does, 3 is left. The multiset sorts the
  // amounts, so it does not matter which thread got which.
  EXPECT_TRUE(aplicados == (std::multiset<double>{4, 6}) || aplicados == (std::multiset<double>{3, 7}));
  EXPECT_DOUBLE_EQ((*a)["vuelto_usd"].get<double>() + (*b)["vuelto_usd"].get<double>(), 3);
  EXPECT_EQ(deuda("d1"), "pagado|0.00");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 2);
}

TEST_F(Abonos, ElComprobanteEnLaImpresoraDeCaptura) {
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00", "", "Luis");
  // Lower case on purpose: the receipt keeps "a-17" as its order number, while the line's name
  // shows it as #A-17.
  sql("UPDATE Cuentas_Por_Cobrar SET numero_documento = 'a-17'");
  ASSERT_TRUE(pagar("d1", 4, "Zelle", "123", true).has_value());
  ASSERT_EQ(recibos.size(), 1u);
  const pos::Recibo& r = recibos[0];
  EXPECT_EQ(r.pedido_id, "a-17");
  ASSERT_EQ(r.lineas.size(), 1u);
  EXPECT_EQ(r.lineas[0].producto_id, "abono-credito");
  EXPECT_EQ(r.lineas[0].nombre, "ABONO DOC #A-17");
  EXPECT_EQ(r.lineas[0].comentario, "Deuda Ant: $10.00 | Saldo Rest: $6.00 | Ref: 123");
  EXPECT_DOUBLE_EQ(r.lineas[0].precio_unitario, 4);
  EXPECT_DOUBLE_EQ(r.total, 4);
  EXPECT_EQ(r.cliente, "Luis");
  // Nobody is signed in, so the generic name is used; further down, Marta's name replaces it.
  EXPECT_EQ(r.cajero, "Cajero");
  EXPECT_DOUBLE_EQ(r.tasa, 40);
  ASSERT_EQ(r.pagos.size(), 1u);
  EXPECT_EQ(r.pagos[0].tipo_pago, "Zelle");
  EXPECT_DOUBLE_EQ(r.pagos[0].monto, 4);
  ASSERT_EQ(crudos().size(), 1u);
  // The data above uses decimal points, but the printed amounts use a comma.
  for (const char* t : {"ABONO DOC #A-17", "ZELLE", "4,00 $"}) EXPECT_NE(crudos()[0].find(t), std::string::npos) << t;

  // Paid in full with change, by the signed-in cashier.
  sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u-7', 'Marta', 'cajero')");
  app.fijarCurrentUserID("u-7");
  deudaLocal("d2", "p2", 10, "2026-11-01T10:00:00-04:00", "", "Luis");
  ASSERT_TRUE(pagar("d2", 12.5, "Zelle", "", true).has_value());
  ASSERT_EQ(recibos.size(), 2u);
  EXPECT_EQ(recibos[1].lineas[0].nombre, "PAGO TOTAL DOC #P2");
  EXPECT_EQ(recibos[1].lineas[0].comentario, "Deuda Ant: $10.00 | Saldo Rest: $0.00");
  // The line shows the 10 applied to the debt and the payment below it the 12.5 handed over; the
  // difference is the change. Without a reference, the comment has no "Ref" part.
  EXPECT_DOUBLE_EQ(recibos[1].lineas[0].precio_unitario, 10);
  EXPECT_DOUBLE_EQ(recibos[1].pagos[0].monto, 12.5);
  EXPECT_EQ(recibos[1].cajero, "Marta");
  for (const char* t : {"PAGO TOTAL DOC #P2", "12,50 $"}) EXPECT_NE(crudos()[1].find(t), std::string::npos) << t;

  // No printer anywhere, or only the kitchen's.
  sql("UPDATE Configuracion_Local SET impresora_recibo = '', impresora_cocina = ''");
  auto sin = deudas::ImprimirComprobanteAbono(app, "a-1", "Luis", "", "", "Cajero", 10, 4, 6, 0, "Zelle", "", 40);
  ASSERT_FALSE(sin.has_value());
  EXPECT_EQ(sin.error().mensaje, "no hay impresora configurada");
  // Unlike the closing receipt, this one does fall back to the kitchen's printer when there is
  // none for receipts.
  sql("UPDATE Configuracion_Local SET impresora_cocina = 'caja'");
  EXPECT_TRUE(deudas::ImprimirComprobanteAbono(app, "a-1", "Luis", "", "", "Cajero", 10, 4, 6, 0, "Zelle", "", 40));
  EXPECT_EQ(crudos().size(), 3u);
  // Two earlier receipts plus this one: the call without a printer failed before reaching the sale
  // receipt's printer.
  EXPECT_EQ(recibos.size(), 3u);
}

// Bs 100,00 paid at 52,35: the paper says 100,00, the whole document
// number, what it is and what is left to pay.
TEST_F(Abonos, ElComprobanteEnBolivaresDiceLoPagadoElDocumentoYElSaldo) {
  sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 52.35, recibo_moneda = 'ambos' WHERE id = 1");
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00", "", "Luis");
  sql("UPDATE Cuentas_Por_Cobrar SET numero_documento = 'F-000090'");
  // 100 / 52.35 is about 1.9102 dollars. Rounded to 1.91 before going back to bolívares it would
  // give 99.9885, printed as 99,99, so the unrounded amount has to reach the receipt. The balance,
  // 10 - 1.9102, shows as 8.09.
  ASSERT_TRUE(pagar("d1", 100 / 52.35, "Pago Móvil", "884512", true).has_value());
  ASSERT_EQ(crudos().size(), 1u);
  const std::string papel = crudos()[0];
  for (const char* t : {"COMPROBANTE DE ABONO", "No. Orden: F-000090", "ABONO DOC #F-000090", "100,00 Bs",
                        "Deuda Ant: $10.00 | Saldo Rest: $8.09 | Ref: 884512", "[ No. Orden: F-000090 ]"})
    EXPECT_NE(papel.find(t), std::string::npos) << t;
  // "F" followed by a line break would be the document number cut at its hyphen.
  for (const char* t : {"99,99", "RECIBO DE VENTA", "No. Orden: F\n", "SALDO PENDIENTE"})
    EXPECT_EQ(papel.find(t), std::string::npos) << t;
  EXPECT_EQ(deuda("d1"), "pendiente|8.09");
}

TEST_F(Abonos, ElEnvioInmediatoMarcaLaFilaYUnRepiteNoDuplica) {
  // The fixture cleared the key; with it back, the payment is sent at once instead of waiting.
  ASSERT_TRUE(SetMasterKey(app, token).has_value());
  nube.insertar("ventas_facturas", factura("n-1", 10, "2026-11-01T10:00:00-04:00", "p1"));
  // The last argument ties the local debt to invoice n-1 in the cloud, whose balance has to go
  // from 10 to 6.
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00", "", "Luis", "n-1");
  auto r = pagar("d1", 4, "Zelle");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(estadoCola(), "enviado");
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["saldo_pendiente"], 6.0);

  // The same payload again, as the outbox worker would send it.
  http::Cliente c(std::chrono::seconds(5));
  const std::string payload = texto("SELECT payload_json FROM Sync_Outbox");
  // The payload has the same payment id, so the cloud must answer with success and leave one
  // payment and a balance of 6, not 2.
  ASSERT_TRUE(enviarAbonoCreditoNube(c, nube.url(), nube.clave(), token, payload).has_value());
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["saldo_pendiente"], 6.0);

  // Without the cloud the payment stands and its row waits.
  nube.detener();
  // The cloud is down, yet the payment succeeds: it is saved on the till first, and a failed send
  // only leaves its row pending.
  ASSERT_TRUE(pagar("d1", 1, "Zelle").has_value());
  EXPECT_EQ(estadoCola(), "enviado,pendiente");
  EXPECT_EQ(deuda("d1"), "pendiente|5.00");
}

// The cloud applies the payment and its balance, but the answer is lost on
// the way back: the till asks the cloud for the payment by its id, finds it
// and writes nothing of its own; a later send the cloud recognises by that id.
TEST_F(Abonos, SiSePierdeLaRespuestaSePreguntaPorElAbonoYElReenvioNoDobla) {
  ASSERT_TRUE(SetMasterKey(app, token).has_value());
  nube.insertar("ventas_facturas", factura("n-1", 10, "2026-11-01T10:00:00-04:00", "p1"));
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00", "", "Luis", "n-1");
  // The cloud does the work and only the answer is swallowed, once, so the till cannot tell this
  // from a payment that never arrived.
  nube.fallar("POST", "/rest/v1/rpc/registrar_abono_seguro", Falla{.veces = 1, .tragarRespuesta = true});
  // Armed for a till that would correct the balance by itself; the empty list of PATCH requests
  // below shows that it never tries.
  nube.fallar("PATCH", "/rest/v1/ventas_facturas", Falla{.veces = 1, .tragarRespuesta = true});
  ASSERT_TRUE(pagar("d1", 4, "Zelle").has_value());
  EXPECT_EQ(estadoCola(), "enviado");
  EXPECT_TRUE(nube.solicitudes("PATCH", "/rest/v1/ventas_facturas").empty());
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["saldo_pendiente"], 6.0);

  http::Cliente c(std::chrono::seconds(5));
  ASSERT_TRUE(enviarAbonoCreditoNube(c, nube.url(), nube.clave(), token, texto("SELECT payload_json FROM Sync_Outbox"))
                  .has_value());
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["saldo_pendiente"], 6.0);
  // One request from the payment and one from the resend: after the lost answer the till asked
  // about the payment instead of posting it again.
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/rpc/registrar_abono_seguro").size(), 2u);
  EXPECT_TRUE(nube.solicitudes("POST", "/rest/v1/ventas_pagos").empty());
}

// Its sale still waits in the outbox: applied now, the payment would be
// erased when the sale's document replaces the invoice's payments. It waits.
TEST_F(Abonos, ElEnvioInmediatoEsperaASuVentaEnCola) {
  ASSERT_TRUE(SetMasterKey(app, token).has_value());
  nube.insertar("ventas_facturas", factura("n-1", 10, "2026-11-01T10:00:00-04:00", "p1"));
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00", "", "Luis", "n-1");
  // The id_pos in the sale's document is the debt's order, p1; that is what links this waiting row
  // to the payment.
  sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES "
      "('venta-p1', 'ventas_facturas', 'UPSERT', '{\"factura\":{\"id_pos\":\"p1\"}}')");
  ASSERT_TRUE(pagar("d1", 4, "Zelle").has_value());
  // The payment is accepted on the till all the same; only its send is held back, even with a
  // session and the cloud up.
  EXPECT_EQ(estadoCola(), "pendiente,pendiente");
  EXPECT_TRUE(nube.solicitudes("POST", "/rest/v1/rpc/registrar_abono_seguro").empty());
}

TEST_F(Abonos, MarcarCuentaPagadaSaldaEnEfectivo) {
  deudaLocal("d1", "p1", 7.5, "2026-11-01T10:00:00-04:00");
  // Called with the order's id here and with the debt's id below; both find the debt. The whole
  // balance, 7.5, is paid as cash, so the drawer opens.
  auto r = llamar("MarcarCuentaPagada", Json::array({"p1"}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(deuda("d1"), "pagado|0.00");
  EXPECT_EQ(texto("SELECT tipo_pago || '|' || monto FROM Pagos_Pedido"), "Efectivo USD|7.5");
  EXPECT_EQ(pulsos(), 1);
  auto otra = llamar("MarcarCuentaPagada", Json::array({"d1"}));
  ASSERT_FALSE(otra.has_value());
  // Once settled, the balance to pay is 0, so the refusal is about the amount rather than about a
  // settled debt.
  EXPECT_EQ(otra.error().mensaje, "el monto a abonar debe ser mayor a 0");
}

TEST_F(Abonos, ArgumentosHostilesDanUnErrorClaroSinEscribir) {
  deudaLocal("d1", "p1", 10, "2026-11-01T10:00:00-04:00", "", "Rosa");
  const std::string largo(10000, 'x');
  struct Caso {
    const char* op;
    Json args;
    const char* error;
  };
  // Missing arguments count as empty or zero, so a call without an amount gets the amount error
  // and one without an id finds no debt. Wrong types are refused with their position, counted from
  // 1. 1e300 is a finite number and is refused all the same.
  const Caso casos[] = {
      {"RegistrarPagoDeuda", Json::array({"d1", "10"}),
       "argumentos inválidos para RegistrarPagoDeuda: el argumento 2 debe ser un número"},
      {"RegistrarPagoDeuda", Json::array({"d1", 1e300}), "el monto a abonar no es un número válido"},
      {"RegistrarPagoDeuda", Json::array({"d1"}), "el monto a abonar debe ser mayor a 0"},
      {"RegistrarPagoDeuda", Json::array(), "el monto a abonar debe ser mayor a 0"},
      {"RegistrarPagoDeuda", Json::array({largo, 5}), "cuenta por cobrar no encontrada: no existe una deuda con ese id"},
      {"RegistrarPagoDeuda", Json::array({"d1", 5, 7}),
       "argumentos inválidos para RegistrarPagoDeuda: el argumento 3 debe ser un texto"},
      {"RegistrarAbonoGlobalSede", Json::array({"LOCAL_ROSA", "Rosa", "5"}),
       "argumentos inválidos para RegistrarAbonoGlobalSede: el argumento 3 debe ser un número"},
      {"RegistrarAbonoGlobalSede", Json::array({"LOCAL_ROSA", "Rosa", 1e300}), "el monto a abonar no es un número válido"},
      {"RegistrarAbonoGlobalSede", Json::array({largo, largo, 5}), "el cliente no tiene facturas pendientes en esta sede"},
      {"MarcarCuentaPagada", Json::array({largo}), "cuenta por cobrar no encontrada: no existe una deuda con ese id"},
      {"MarcarCuentaPagada", Json::array(), "cuenta por cobrar no encontrada: no existe una deuda con ese id"},
      {"ImprimirComprobanteAbono", Json::array({"a", "b", "c", "d", "e", "diez"}),
       "argumentos inválidos para ImprimirComprobanteAbono: el argumento 6 debe ser un número"},
  };
  for (const auto& c : casos) {
    // The dump is cut to 40 characters so that the 10000-character argument does not flood the
    // trace. The parentheses matter: they build a std::string first, as two C strings cannot be
    // added.
    SCOPED_TRACE(c.op + (" " + c.args.dump().substr(0, 40)));
    auto r = llamar(c.op, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.error);
  }
  EXPECT_TRUE(tareasTerminadas());
  // After all the refused calls the debt is as it was created, and neither a payment nor an outbox
  // row exists.
  EXPECT_EQ(deuda("d1"), "pendiente|10.00");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido") + contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
}

}  // namespace
}  // namespace tarvo::closing::deudas
