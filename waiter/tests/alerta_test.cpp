// Payment alerts: the settlement of a table paid at the table (its
// arithmetic, markers, credit and receivable, the payment and its second
// try), the order of what follows it, and the alert for the cashier.
#include <gtest/gtest.h>

#include <map>

#include "waiter/manejadores/alerta.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/intake.h"
#include "waiter/tests/mesa_entorno.h"

namespace tarvo::pruebas {
namespace {

// A settlement case here usually stores an open account, hands the alert built by `pagada`
// straight to the handler, and then reads back the rows, the events and the acknowledgements it
// left.
class AlertaPago : public EntornoMesa {
 protected:
  // A paid-at-the-table alert for the account `cuenta`.
  static waiter::ComandaRemota pagada(const std::string& id, const std::string& cuenta, double monto, double propina,
                                      const std::string& metodo, const std::string& comentario = "[PAGADO EN MESA]") {
    // A `monto` or `propina` of 0 stands for a request that doesn't state it: the handler then
    // turns to the markers in the comment and, for the amount, to what the account still owes.
    return waiter::ComandaRemota{.id = id,
                                 .tipo = "alerta_pago",
                                 .mesero_nombre = "Luis",
                                 .mesa_identificador = "Mesa 9",
                                 .cliente_nombre = "Ana Pérez",
                                 .comentario_general = comentario,
                                 .metodo_pago_sugerido = metodo,
                                 .propina = propina,
                                 .monto_pago = monto,
                                 .pos_cuenta_id = cuenta};
  }
};

// Every account totals 20.00. With no amount stated, the balance plus the tip is paid: 20 + 2 =
// 22. A stated 21 with a tip of 2 covers the 20 first and leaves 1 as the tip. A stated 15 leaves
// the account open owing 5, while 19.96 closes it: the missing 0.04 is taken as zero, yet the
// total paid stays at the 19.96 received.
TEST_F(AlertaPago, LaCuentaQuedaComoDiceLaTabla) {
  struct Caso {
    const char* nombre;
    // Already paid on the account before the alert. With 15 of the 20 paid, an alert that states
    // no amount adds a payment of just the 5.00 left, and the total paid reads 20.00.
    double pagadoAntes;
    double monto, propina;
    // Either one can make the sale a credit: the method, or CREDITO in capitals inside the
    // comment, where "credito" doesn't count. A credit closes the account with nothing paid and
    // its 20.00 still owed, and writes a receivable; a payment row of 20.00 under the request's
    // method is written all the same.
    std::string metodo, comentario;
    std::string cuenta;                // estado|estado_mesa|total_pagado|propina|saldo
    std::vector<std::string> pagos;    // tipo|monto
    std::vector<std::string> deudas;   // monto|total
  };
  // The cases append their markers to this text. [PROPINA:1.50] adds 1.50 to the 20 owed, but a
  // decimal comma, a negative number or a missing bracket leaves the tip at 0 and the payment
  // still goes through. Spaces inside a marker are accepted: [MONTO_USD: 12.5 ] pays 12.50 and
  // leaves 7.50.
  const std::string P = "[PAGADO EN MESA]";
  const Caso casos[] = {
      {"propina sobre el saldo", 0, 0, 2, "Pago Móvil", P, "cobrado|PAGADA_EN_MESA|22.00|2.00|0.00",
       {"Pago Móvil|22.00"}, {}},
      {"la propina se recorta", 0, 21, 2, "Pago Móvil", P, "cobrado|PAGADA_EN_MESA|21.00|1.00|0.00",
       {"Pago Móvil|21.00"}, {}},
      {"queda saldo", 0, 15, 0, "Zelle", P, "abierto|ABIERTA|15.00|0.00|5.00", {"Zelle|15.00"}, {}},
      {"cuatro céntimos cuentan como cero", 0, 19.96, 0, "Zelle", P, "cobrado|PAGADA_EN_MESA|19.96|0.00|0.00",
       {"Zelle|19.96"}, {}},
      {"método a crédito", 0, 0, 0, "CRÉDITO", P, "cobrado|PAGADA_EN_MESA|0.00|0.00|20.00", {"CRÉDITO|20.00"},
       {"20.00|20.00"}},
      {"CREDITO en el comentario", 0, 0, 0, "Efectivo", P + " fiar: CREDITO ok",
       "cobrado|PAGADA_EN_MESA|0.00|0.00|20.00", {"Efectivo|20.00"}, {"20.00|20.00"}},
      {"credito en minúsculas no es crédito", 0, 0, 0, "Efectivo", P + " credito",
       "cobrado|PAGADA_EN_MESA|20.00|0.00|0.00", {"Efectivo|20.00"}, {}},
      {"propina del marcador", 0, 0, 0, "Zelle", P + " [PROPINA:1.50]", "cobrado|PAGADA_EN_MESA|21.50|1.50|0.00",
       {"Zelle|21.50"}, {}},
      {"una coma no se lee", 0, 0, 0, "Zelle", P + " [PROPINA:1,50]", "cobrado|PAGADA_EN_MESA|20.00|0.00|0.00",
       {"Zelle|20.00"}, {}},
      {"propina negativa", 0, 0, 0, "Zelle", P + " [PROPINA:-5]", "cobrado|PAGADA_EN_MESA|20.00|0.00|0.00",
       {"Zelle|20.00"}, {}},
      {"marcador sin cierre", 0, 0, 0, "Zelle", P + " [PROPINA:3", "cobrado|PAGADA_EN_MESA|20.00|0.00|0.00",
       {"Zelle|20.00"}, {}},
      {"monto del marcador", 0, 0, 0, "Zelle", P + "[MONTO_USD: 12.5 ]", "abierto|ABIERTA|12.50|0.00|7.50",
       {"Zelle|12.50"}, {}},
      {"un segundo pago salda lo que quedaba", 15, 0, 0, "Zelle", P, "cobrado|PAGADA_EN_MESA|20.00|0.00|0.00",
       {"Zelle|5.00"}, {}},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases share one database and the same table 9, so each needs its own account id and
    // alert id: the reference has to pick this account among those left by the cases before.
    const std::string id = "cta-" + std::to_string(++n);
    cuenta({.id = id, .mesa = "9", .fecha = "-1 hours", .total = 20}, c.pagadoAntes);
    waiter::manejarAlertaPago(app, pagada("al-" + id, id, c.monto, c.propina, c.metodo, c.comentario));
    EXPECT_EQ(estadoCuenta(id), c.cuenta);
    EXPECT_EQ(pagos(id), c.pagos);
    EXPECT_EQ(deudas(id), c.deudas);
  }
}

TEST_F(AlertaPago, LaDeudaYElPagoLlevanLoQueTraeLaSolicitud) {
  cuenta({.id = "cuenta-credito-1", .mesa = "9", .fecha = "-1 hours", .total = 20});
  // "Fiado" is one more method that counts as credit, which is why a receivable is expected below.
  // The comment carries extra spaces after "Ref:" and before the closing bracket to show that
  // neither reaches the stored values.
  auto c = pagada("al-1", "cuenta-credito-1", 0, 0, "Fiado",
                  "[PAGADO EN MESA] Ref:   0102 pago de Ana [Cuenta: Banesco ] [VERIFICADO EN BANCO]");
  c.comprobante_url = "  https://fotos.example/1.png ";
  waiter::manejarAlertaPago(app, c);
  // The document number is the first eight characters of the account's id: "cuenta-credito-1"
  // gives "cuenta-c". The customer id is empty, so the debt is known by the name alone.
  EXPECT_EQ(texto("SELECT sede_id || '|' || numero_documento || '|' || cliente_id || '|' || nombre_eventual || '|' || "
                  "estado || '|' || (fecha_venta <> '') FROM Cuentas_Por_Cobrar"),
            "S1|cuenta-c||Ana Pérez|pendiente|1");
  // The reference stops at the first space, the proof's address loses the spaces around it, and
  // the marker in the comment is enough to store the payment as verified.
  EXPECT_EQ(texto("SELECT referencia || '|' || cuenta_receptora_alias || '|' || comprobante_url || '|' || verificado "
                  "|| '|' || (fecha_pago <> '') FROM Pagos_Pedido"),
            "0102|Banesco|https://fotos.example/1.png|1|1");
  EXPECT_NE(columna("cuenta-credito-1", "fecha_cierre"), "NULL");

  // The fields win over the markers; a closing stamp already there stays.
  cuenta({.id = "cta-2", .mesa = "9", .fecha = "-1 hours", .total = 20});
  sql("UPDATE Pedidos SET fecha_cierre = '2026-03-05T11:00:00-04:00' WHERE id = 'cta-2'");
  c = pagada("al-2", "cta-2", 0, 0, "Zelle", "[PAGADO EN MESA] [Cuenta: Banesco]");
  c.cuenta_receptora_alias = " Mercantil ";
  c.verificado_banco = true;
  waiter::manejarAlertaPago(app, c);
  // The alias is stored trimmed, the verified mark comes from the field since this comment has no
  // marker for it, and without a "Ref:" the reference is '' and not NULL, which would turn the
  // whole joined text into NULL.
  EXPECT_EQ(texto("SELECT cuenta_receptora_alias || '|' || verificado || '|' || referencia FROM Pagos_Pedido WHERE "
                  "pedido_id = 'cta-2'"),
            "Mercantil|1|");
  EXPECT_EQ(columna("cta-2", "fecha_cierre"), "2026-03-05T11:00:00-04:00");
}

TEST_F(AlertaPago, ElMeseroDeLaCuentaSeConserva) {
  struct Caso {
    std::string guardado, enSolicitud, queda;
  };
  int n = 0;
  // A name already on the account wins and is stored trimmed. One made of spaces counts as none,
  // so the request's name takes its place, trimmed too; when both are blank the column ends as ''.
  for (const auto& c : {Caso{"  Ana ", "Luis", "Ana"}, Caso{"  ", " Luis ", "Luis"}, Caso{"", "  ", ""}}) {
    const std::string id = "cta-" + std::to_string(++n);
    cuenta({.id = id, .mesa = "9", .fecha = "-1 hours", .total = 20, .mesero = c.guardado});
    auto a = pagada("al-" + id, id, 0, 0, "Zelle");
    a.mesero_nombre = c.enSolicitud;
    waiter::manejarAlertaPago(app, a);
    EXPECT_EQ(columna(id, "mesero_nombre"), c.queda) << c.guardado;
  }
}

// The reconciliation starts once the payment is stored; the live copy and
// the tables follow, then the alert and the acknowledgement.
TEST_F(AlertaPago, LoQueSigueALaLiquidacion) {
  cuenta({.id = "cta-1", .mesa = "9", .fecha = "-1 hours", .total = 20});
  waiter::manejarAlertaPago(app, pagada("al-1", "cta-1", 0, 0, "Zelle"));
  // The reconciliation and the live copy are looked at only after the background tasks end; read
  // earlier, the lists could still be empty.
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(conciliaciones, std::vector<int64_t>{1});
  EXPECT_EQ(vivos, std::vector<std::string>{"cta-1"});
  EXPECT_EQ(eventos("mesas_actualizadas").size(), 1u);
  // The alert shows the table as the request wrote it, "Mesa 9", although the account stores "9".
  EXPECT_EQ(eventos("alerta_pago"), (std::vector<nlohmann::json>{{{"id", "al-1"},
                                                                  {"mesa", "Mesa 9"},
                                                                  {"mesero", "Luis"},
                                                                  {"cliente", "Ana Pérez"},
                                                                  {"metodo_pago_sugerido", "Zelle"},
                                                                  {"pagada_en_mesa", true}}}));
  EXPECT_EQ(acuses(), std::vector<std::string>{"al-1"});

  // A balance left: the live copy, but no sale to reconcile yet.
  cuenta({.id = "cta-2", .mesa = "9", .fecha = "-1 hours", .total = 20});
  // 5 of the 20 leaves 15 owed, so the account stays open.
  waiter::manejarAlertaPago(app, pagada("al-2", "cta-2", 5, 0, "Zelle"));
  ASSERT_TRUE(tareasTerminadas());
  // The lists still hold what the first alert added: a size of 1 here means that the second one
  // started no reconciliation.
  EXPECT_EQ(conciliaciones.size(), 1u);
  EXPECT_EQ(vivos, (std::vector<std::string>{"cta-1", "cta-2"}));
}

TEST_F(AlertaPago, SinPagoEnMesaOSinCuentaSoloAvisaYAcusa) {
  // At 20 hours the account is past the 18 hours in which a table's name can find it, so only its
  // id still leads to it.
  cuenta({.id = "cta-vieja", .mesa = "9", .fecha = "-20 hours", .total = 20});
  struct Caso {
    const char* nombre;
    waiter::ComandaRemota c;
  };
  // The first has the right reference but no marker, so nothing is settled. The second has the
  // marker but only the table to go by, and the account is too old for that. The third names an id
  // that doesn't exist.
  const Caso casos[] = {
      {"sin el marcador", pagada("al-1", "cta-vieja", 20, 0, "Zelle", "pagará en caja")},
      {"sin referencia ni mesa que coincida", pagada("al-2", "", 20, 0, "Zelle")},
      {"referencia de otra cuenta", pagada("al-3", "no-existe", 20, 0, "Zelle")},
  };
  for (const auto& c : casos) waiter::manejarAlertaPago(app, c.c);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido"), 0);
  // The last figure is the stored balance, still at the 0.00 the account started with: the
  // settlement is what writes it.
  EXPECT_EQ(estadoCuenta("cta-vieja"), "abierto|ABIERTA|0.00|0.00|0.00");
  EXPECT_TRUE(vivos.empty());
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
  EXPECT_EQ(eventos("alerta_pago").size(), 3u);
  EXPECT_EQ(eventos("alerta_pago")[0]["pagada_en_mesa"], false);
  // The flag tells what the comment says, not whether an account was settled: this alert found
  // none and still reads true, so the cashier learns that the table says it paid.
  EXPECT_EQ(eventos("alerta_pago")[1]["pagada_en_mesa"], true);
  // Finding no account doesn't hold back the acknowledgement.
  EXPECT_EQ(acuses(), (std::vector<std::string>{"al-1", "al-2", "al-3"}));

  // The reference has no window: 20 hours old is still settled.
  waiter::manejarAlertaPago(app, pagada("al-4", "cta-vieja", 0, 0, "Zelle"));
  EXPECT_EQ(estadoCuenta("cta-vieja"), "cobrado|PAGADA_EN_MESA|20.00|0.00|0.00");
}

// A database that refuses the proof keeps the payment without it.
TEST_F(AlertaPago, ElPagoRechazadoSeGuardaSinComprobante) {
  // The trigger aborts an insert only when it carries a proof, so the first try fails and the same
  // payment with an empty proof goes in.
  sql("CREATE TRIGGER sin_comprobante BEFORE INSERT ON Pagos_Pedido WHEN NEW.comprobante_url <> '' "
      "BEGIN SELECT RAISE(ABORT, 'comprobante rechazado'); END");
  cuenta({.id = "cta-1", .mesa = "9", .fecha = "-1 hours", .total = 20});
  auto c = pagada("al-1", "cta-1", 0, 0, "Zelle", "[PAGADO EN MESA] Ref: 77");
  c.comprobante_url = "https://fotos.example/1.png";
  waiter::manejarAlertaPago(app, c);
  EXPECT_EQ(texto("SELECT tipo_pago || '|' || monto || '|' || referencia || '|' || comprobante_url FROM Pagos_Pedido"),
            "Zelle|20.0|77|");
  // One row: the refused try left nothing behind.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido"), 1);
}

// Acknowledgements that never reach the cloud: the requests come back at
// every run, and the payment, the receivable, the pre-bill and the release
// still happen once.
TEST_F(AlertaPago, LasSolicitudesEntregadasOtraVezSeAtiendenUnaVez) {
  cuenta({.id = "cta-1", .mesa = "9", .fecha = "-1 hours", .total = 20});
  const Json comun{{"mesa_identificador", "Mesa 9"}, {"mesero_nombre", "Luis"}, {"pos_cuenta_id", "cta-1"}};
  auto con = [&](Json j) {
    j.update(comun);
    return j;
  };
  // No amount is stated, so the whole 20.00 goes on credit. That gives the repeats both a payment
  // and a receivable that they could write twice.
  enNube(con({{"id", "al-1"}, {"tipo", "alerta_pago"}, {"metodo_pago_sugerido", "Crédito"},
              {"comentario_general", "[PAGADO EN MESA]"}}));
  enNube(con({{"id", "pr-1"}, {"tipo", "precuenta"}}));
  enNube(con({{"id", "li-1"}, {"tipo", "liberar_mesa"}}));
  // An acknowledgement can go through the rpc or through a direct PATCH; both are cut, since
  // either one getting through would let the cloud stop handing the requests back.
  nube.fallar("POST", "/rest/v1/rpc/pos_marcar_comanda_recibida", {.cortarConexion = true});
  nube.fallar("PATCH", "/rest/v1/comandas_mesero", {.cortarConexion = true});
  for (int i = 0; i < 3; ++i) waiter::procesarComandasPendientes(app);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(pagos("cta-1"), std::vector<std::string>{"Crédito|20.00"});
  EXPECT_EQ(deudas("cta-1"), std::vector<std::string>{"20.00|20.00"});
  EXPECT_EQ(conciliaciones.size(), 1u);
  EXPECT_EQ(precuentas.size(), 1u);
  // The settlement and the release both touch this sale, over three runs, and still a single entry
  // waits to be sent.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas'"), 1);
  // 3 requests by 3 runs: a request already handled is acknowledged again every time it comes
  // back, though its work isn't repeated.
  EXPECT_EQ(acuses().size(), 9u);
  nube.quitarFallas();
  waiter::procesarComandasPendientes(app);
  // With the faults gone, one more run is enough for the three requests to be marked as received
  // here.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas WHERE estado = 'recibido'"), 3);
  EXPECT_EQ(pagos("cta-1").size(), 1u);
}

TEST(ValoresAlerta, LaReferenciaEsLaPrimeraPalabra) {
  struct Caso {
    std::string comentario, referencia;
  };
  // "Ref:" is matched with its capital R anywhere in the comment, with or without a space after
  // it. The word ends at any blank, a tab included, so the second "Ref:" of the last case is never
  // reached; with nothing after it the reference is ''.
  for (const auto& c : {Caso{"Ref: 0102 pago de Ana", "0102"}, Caso{"x Ref:0102", "0102"}, Caso{"Ref:", ""},
                        Caso{"ref: 0102", ""}, Caso{"Ref: 1\tRef: 2", "1"}}) {
    waiter::ComandaRemota r;
    r.comentario_general = c.comentario;
    EXPECT_EQ(waiter::valoresDeAlerta(r).referencia, c.referencia) << c.comentario;
  }
}

// The list behind "Solicitudes de Cobro" says which requests were paid at
// the table, so nobody charges them again.
TEST_F(AlertaPago, LaListaDiceCualSePagoEnLaMesa) {
  // The rows go straight into the table without passing through the handler, so the flag can only
  // come from reading the marker in the stored comment.
  sql("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, mesero_nombre, comentario_general, "
      "metodo_pago_sugerido, estado) VALUES ('al-1', 'alerta_pago', 'Mesa 4', 'Mesero Demo', '[PAGADO EN MESA] ok', "
      "'Pago Móvil', 'pendiente'), ('al-2', 'alerta_pago', 'Mesa 5', 'Mesero Demo', 'cobrar en caja', 'Zelle', "
      "'pendiente')");
  auto l = waiter::ObtenerAlertasPago(app);
  ASSERT_TRUE(l.has_value()) << l.error().mensaje;
  std::map<std::string, bool> pagadas;
  // Keyed by id, so the check doesn't depend on the order of the list.
  for (const auto& a : *l) pagadas[a.id] = a.pagada_en_mesa;
  EXPECT_EQ(pagadas, (std::map<std::string, bool>{{"al-1", true}, {"al-2", false}}));
  // The JSON form is checked apart: a field left out of the conversion would be right in the
  // struct and absent for whoever reads the list as JSON.
  EXPECT_EQ(nlohmann::json((*l)[0]).contains("pagada_en_mesa"), true);
}

}  // namespace
}  // namespace tarvo::pruebas
