// Payment corrections of a finished sale: the tip and balance arithmetic,
// what one correction writes, the manager's PIN, unknown sales, the cloud
// rewrite after the commit and a failing statement undoing the correction.
#include "pos/pagos/correccion_pagos.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "pos/pagos/nube_correccion.h"
#include "pos/tests/correccion_entorno.h"

namespace tarvo::pos {
namespace {

using nube_local::Json;
using pruebas::kPinGerente;

constexpr const char* kVentaCorregida = "7c1d2e3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";

// Lines made from amounts alone. The empty id marks each one as a new payment, so nothing of an
// earlier payment can be carried over to it.
std::vector<PagoEdicion> montosCorreccion(std::initializer_list<double> m) {
  std::vector<PagoEdicion> v;
  for (double x : m) v.push_back({"", "Efectivo USD", x});
  return v;
}

// The tip is settled first and the balance follows from it, as total plus tip minus what was paid.
// Swapping the two would compute the balance with a tip that is not the one stored.
TEST(CuadreCorreccion, PropinaYSaldoEnSuOrden) {
  struct Caso {
    const char* nombre;
    double total;
    std::vector<PagoEdicion> pagos;
    double propina, propinaGuardada, saldo;
  };
  // A tip of -1 asks for the excess: 15 + 10 = 25 against 20 gives 5. A sum equal to the total
  // drops the tip given, so 3 becomes 0, and so does having no payments. 21.5 with a tip of 1.5
  // keeps it and owes nothing. Sums are taken to the cent: 19.996 counts as 20.00, while 29.992
  // counts as 29.99 and leaves 0.01 owed.
  const Caso casos[] = {
      {"propina negativa toma el excedente", 20, montosCorreccion({15, 10}), -1, 5, 0},
      {"cuadre exacto sin propina", 20, montosCorreccion({20}), 3, 0, 0},
      {"propina sobre el consumo", 20, montosCorreccion({21.5}), 1.5, 1.5, 0},
      {"pago parcial", 20, montosCorreccion({10}), 0, 0, 10},
      {"redondeo a centavos", 20, montosCorreccion({19.996, 0}), 0, 0, 0},
      {"excedente con dos pagos", 30, montosCorreccion({20, 12}), -1, 2, 0},
      {"cuadre exacto aun con propina", 30, montosCorreccion({30}), 4, 0, 0},
      {"faltante", 30, montosCorreccion({18}), 0, 0, 12},
      {"faltante de un centavo", 30, montosCorreccion({29.992}), 0, 0, 0.01},
      {"sin pagos", 30, {}, 5, 0, 30},
      {"propina negativa sin excedente", 30, montosCorreccion({25}), -1, 0, 5},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto r = cuadrarCorreccion(c.total, c.pagos, c.propina);
    EXPECT_DOUBLE_EQ(r.propina, c.propinaGuardada);
    EXPECT_DOUBLE_EQ(r.saldo, c.saldo);
  }
}

// The filter ends up in a DELETE, so an id that could widen the match has to be refused before the
// pattern is built from it.
TEST(FiltroLike, SoloIdsPlanosConComodinesEscapados) {
  EXPECT_TRUE(idAptoParaLike(kVentaCorregida));
  EXPECT_TRUE(idAptoParaLike("V_1-a"));
  // An empty id would leave a pattern of wildcards alone, which matches every row; * and % are
  // wildcards themselves. The space, the comma and the non-ASCII letter fall outside the plain
  // characters accepted.
  for (const char* malo : {"", "12*", "a%b", "a b", "ñ", "x,y"}) EXPECT_FALSE(idAptoParaLike(malo)) << malo;
  EXPECT_FALSE(idAptoParaLike(std::string(65, 'a')));
  EXPECT_EQ(filtroLikeId(kVentaCorregida), std::string("like.*") + kVentaCorregida + "*");
  // In LIKE an underscore stands for any one character, so V_1 would also match VA1. It is escaped
  // with a backslash, which travels percent-encoded as %5C.
  EXPECT_EQ(filtroLikeId("V_1"), "like.*V%5C_1*");
}

class CorreccionPagos : public pruebas::EntornoCorreccion {
 protected:
  // Puts the PIN last so that it can be left out; the call underneath takes it before the tip.
  Resultado<void> corregir(const std::string& id, std::vector<PagoEdicion> pagos, double propina,
                           const std::string& pin = kPinGerente) {
    return ActualizarPagosVentaCompleto(app, id, pagos, pin, propina);
  }
  // The aggregate yields one row even when the sale has no receivable, so "none" reads as an empty
  // text. Otherwise the result looks like "12.0 pendiente".
  std::string cuenta(const std::string& id) {
    return texto("SELECT IFNULL(MAX(monto_adeudado || ' ' || estado), '') FROM Cuentas_Por_Cobrar WHERE pedido_id = ?",
                 {id});
  }
  // The cloud's invoice of a till sale, under an id of the cloud's own: the
  // one its payments hang from.
  std::string facturaNube(const std::string& idPos) {
    // The prefix keeps the cloud's id different from the till's. If both were equal, a payment
    // hung from the wrong one would go unnoticed.
    const std::string id = "nube-" + idPos;
    nube.insertar("ventas_facturas", Json{{"id", id}, {"id_pos", idPos}, {"empresa_id", "emp-1"}});
    return id;
  }
  // The lookup that opens a send, as exact text: the tests compare whole strings, so the order of
  // the parameters counts.
  static std::string leerFactura(const std::string& filtro) {
    return "GET /rest/v1/ventas_facturas?select=id,empresa_id&limit=1&" + filtro;
  }
  // The sale is found through the entity, which holds its id escaped for a query. Only a row still
  // pending and never tried matches, so reading it also checks that state.
  Json cola(const std::string& id) {
    return Json::parse(
        texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = ? AND operacion = 'UPDATE' AND "
              "estado = 'pendiente' AND intentos = 0",
              {"ventas_facturas?id_pos=eq." + nube::escaparConsulta(id)}));
  }
  // The row's figures for the invoice, without its payments.
  Json cifrasEnCola(const std::string& id) {
    Json f = cola(id);
    // New payments carry ids drawn during the correction, which a literal in a test cannot
    // foresee; without them the remaining figures can be compared whole.
    f.erase("pagos");
    return f;
  }
  // The outbox sending the sale's queued correction, as its worker does;
  // without a token, with the publishable key.
  Resultado<void> enviarCola(const std::string& id, std::string token = {}) {
    if (token.empty()) token = nube.clave();
    http::Cliente cliente(std::chrono::seconds(10));
    // The row is read from the table on each call and stays there pending afterwards, which is
    // what lets a test send the same correction twice.
    return enviarCorreccionNube(app, cliente, {nube.url(), nube.clave()}, token, id, cola(id));
  }
};

// Each case starts from a sale of 30 fully paid with Zelle and replaces that payment, then checks
// the sale, its receivable and its queued row against one another.
TEST_F(CorreccionPagos, CadaCorreccionGuardaPropinaSaldoCuentaYCola) {
  struct Caso {
    const char* nombre;
    std::vector<PagoEdicion> pagos;
    double propina;
    bool conCuenta;  // a receivable exists before
    double propinaGuardada, saldo;
    // Empty when the sale must end without a receivable; otherwise the amount and state that
    // cuenta returns.
    std::string cuentaDespues;
    // What the cloud is told: 1 when nothing is owed, 2 when a balance remains.
    int estadoPago;
  };
  // 20 + 12 = 32 against 30 leaves a tip of 2 and no debt; a receivable that existed is kept at
  // 0.0 as pagado, not deleted, and none is created if there was none. 18 leaves 12 owed, which
  // opens a receivable or updates the one there. 29.992 is taken as 29.99, and even that single
  // cent opens one.
  const Caso casos[] = {
      {"excedente como propina", montosCorreccion({20, 12}), -1, false, 2, 0, "", 1},
      {"excedente salda la cuenta", montosCorreccion({20, 12}), -1, true, 2, 0, "0.0 pagado", 1},
      {"cuadre exacto", montosCorreccion({30}), 4, false, 0, 0, "", 1},
      {"faltante abre cuenta", montosCorreccion({18}), 0, false, 0, 12, "12.0 pendiente", 2},
      {"faltante actualiza cuenta", montosCorreccion({18}), 0, true, 0, 12, "12.0 pendiente", 2},
      {"un centavo abre cuenta", montosCorreccion({29.992}), 0, false, 0, 0.01, "0.01 pendiente", 2},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Rows stay from case to case, so each one needs a sale id of its own.
    const std::string id = "venta-" + std::to_string(++n);
    pedido(id, 30);
    pago(id + "-p", id, "Zelle", 30);
    if (c.conCuenta)
      sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, 30, 'pendiente')",
          {"cxc-" + id, id});
    ASSERT_TRUE(corregir(id, c.pagos, c.propina).has_value());
    EXPECT_DOUBLE_EQ(app.db() ? std::stod(texto("SELECT propina FROM Pedidos WHERE id = ?", {id})) : 0,
                     c.propinaGuardada);
    EXPECT_DOUBLE_EQ(std::stod(texto("SELECT saldo_pendiente FROM Pedidos WHERE id = ?", {id})), c.saldo);
    EXPECT_EQ(cuenta(id), c.cuentaDespues);
    // The whole object is compared, so an extra key fails as well as a wrong figure. Json compares
    // numbers by value, so 0 and 0.0 are equal.
    EXPECT_EQ(cifrasEnCola(id),
              (Json{{"estado_pago", c.estadoPago}, {"propina", c.propinaGuardada}, {"saldo_pendiente", c.saldo}}));
    EXPECT_EQ(cola(id)["pagos"].size(), c.pagos.size());
    // As many rows as lines were sent: a leftover of the original Zelle payment would make it one
    // more.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = ?", {id}),
              static_cast<int64_t>(c.pagos.size()));
  }
}

// The lines given become the sale's full list of payments: whatever is not among them is removed.
TEST_F(CorreccionPagos, LosPagosNuevosReemplazanALosViejos) {
  pedido("v1", 20);
  pago("viejo", "v1", "Zelle", 20);
  // Spaces around the id and the method are trimmed. The second line has neither: it gets an id
  // drawn for it and the method Efectivo USD.
  ASSERT_TRUE(corregir("v1", {{" keep-1 ", " Pago Móvil ", 19.996}, {"", "", 0}}, 0).has_value());
  // References of the replaced payments are not carried over; the zero line stays.
  EXPECT_EQ(texto("SELECT group_concat(tipo_pago || ':' || monto || ':' || IFNULL(referencia, ''), ',') FROM "
                  "(SELECT * FROM Pagos_Pedido WHERE pedido_id = 'v1' ORDER BY monto DESC)"),
            "Pago Móvil:19.996:,Efectivo USD:0.0:");
  // An id that no payment of the sale had before is still stored as given.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE id = 'keep-1'"), 1);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE id = 'viejo'"), 0);
  EXPECT_EQ(cuenta("v1"), "");
  // The line keeps 19.996 as typed, but the sum is rounded to 20.0. That is also why no receivable
  // appears above: the difference of 0.004 is not a debt.
  EXPECT_EQ(texto("SELECT total_pagado FROM Pedidos WHERE id = 'v1'"), "20.0");
}

// A line counts as unchanged when its id, its method and its amount to the cent all match the
// stored payment. Only then do its reference, receiving account, receipt and verified mark
// survive.
TEST_F(CorreccionPagos, UnPagoQueQuedaComoEstabaConservaSusDatosDeBancoAquiYEnLaNube) {
  nube.crearTabla("ventas_pagos");
  facturaNube("v1");
  pedido("v1", 30);
  pago("p-bs", "v1", "Efectivo Bs", 10);
  pago("p-pm", "v1", "Pago Móvil", 10);
  pago("p-ze", "v1", "Zelle", 10);
  // p-bs is left out and keeps the plain reference that pago gives it, so all three have something
  // to lose.
  sql("UPDATE Pagos_Pedido SET referencia = '884512', cuenta_receptora_alias = 'PM Banesco', comprobante_url = "
      "'c.png', verificado = 1 WHERE id IN ('p-pm', 'p-ze')");
  // p-bs changes method, p-pm stays, p-ze changes amount.
  ASSERT_TRUE(corregir("v1", {{"p-bs", "Punto de Venta", 10}, {"p-pm", "Pago Móvil", 10.001}, {"p-ze", "Zelle", 9}},
                       0)
                  .has_value());
  // 10.001 is still 10.00, so p-pm keeps its data. p-bs changed method and p-ze went from 10 to 9,
  // and both lose even their reference: it belonged to a payment that no longer exists as such.
  EXPECT_EQ(texto("SELECT group_concat(id || ':' || referencia || ':' || cuenta_receptora_alias || ':' || "
                  "comprobante_url || ':' || verificado, ',') FROM (SELECT * FROM Pagos_Pedido ORDER BY id)"),
            "p-bs::::0,p-pm:884512:PM Banesco:c.png:1,p-ze::::0");
  ASSERT_TRUE(enviarCola("v1").has_value());
  const Json filas = nube.solicitudes("POST", "/rest/v1/ventas_pagos").at(0).json();
  ASSERT_EQ(filas.size(), 3u);
  // Empty bank data is left out of the request, not sent as an empty text.
  EXPECT_FALSE(filas[0].contains("referencia"));
  EXPECT_EQ(filas[1]["referencia"], "884512");
  EXPECT_EQ(filas[1]["cuenta_receptora_alias"], "PM Banesco");
  EXPECT_EQ(filas[1]["comprobante_url"], "c.png");
  EXPECT_EQ(filas[1]["verificado"], true);
  EXPECT_FALSE(filas[2].contains("referencia"));
}

// A sale counted in a saved shift: what the correction leaves alone keeps
// its date, shift and origin; what it changes or adds stays in that shift.
// Each correction's row carries the sale's whole payments: a newer one takes
// the place of one still waiting, which would otherwise bring back what it
// replaced. A row that only patches the invoice stays.
TEST_F(CorreccionPagos, UnaCorreccionNuevaOcupaElLugarDeLaQueEsperaba) {
  pedido("v1", 30);
  pago("p1", "v1", "Zelle", 30);
  // This row has the same entity and operation as a correction. What sets it apart is that its
  // payload has no pagos, so replacing rows by entity alone would lose the note.
  sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES ('nota', 'ventas_facturas?id_pos=eq.v1', "
      "'UPDATE', '{\"notas\":\"sin hielo\"}')");
  // The states in which an unsent row can be found. Each pass leaves one correction behind, which
  // the next pass has to replace in turn.
  for (const char* estado : {"pendiente", "fallido", "cuarentena"}) {
    SCOPED_TRACE(estado);
    ASSERT_TRUE(corregir("v1", {{"", "Zelle", 30}}, 0).has_value());
    // The state is forced by hand between two corrections; the note is spared so that it stays
    // pending throughout.
    sql("UPDATE Sync_Outbox SET estado = ? WHERE id != 'nota'", {estado});
    ASSERT_TRUE(corregir("v1", {{"", "Efectivo USD", 10}, {"", "Pago Móvil", 20}}, 0).has_value());
    // A payload without pagos shows as "-". The result must be the note followed by one correction
    // with two payments; had the first correction survived, a ":1" would stand between them.
    EXPECT_EQ(texto("SELECT group_concat(IFNULL(json_extract(payload_json, '$.notas'), '') || ':' || "
                    "IFNULL(json_array_length(payload_json, '$.pagos'), '-'), ',') FROM "
                    "(SELECT * FROM Sync_Outbox WHERE entidad = 'ventas_facturas?id_pos=eq.v1' ORDER BY rowid)"),
              "sin hielo:-,:2");
  }
}

TEST_F(CorreccionPagos, UnaVentaDeUnTurnoGuardadoSigueEnEseTurnoYEnSuFecha) {
  pedido("v1", 30);
  sql("UPDATE Pedidos SET cierre_turno_id = 'turno-1' WHERE id = 'v1'");
  pago("p-ef", "v1", "Efectivo USD", 10);
  pago("p-ze", "v1", "Zelle", 10);
  pago("p-ab", "v1", "Pago Móvil", 10);
  sql("UPDATE Pagos_Pedido SET fecha_pago = '2026-03-05T10:30:00-04:00', cierre_turno_id = 'turno-1'");
  // An instalment paid a day after the sale. Its date and origin differ from the other payments',
  // so overwriting them with the sale's own would show.
  sql("UPDATE Pagos_Pedido SET origen = 'abono_local', fecha_pago = '2026-03-06T09:00:00-04:00' WHERE id = 'p-ab'");
  // One line for each situation: p-ef is unchanged, p-ze changes method, p-ab drops from 10 to 5
  // and the last one is new.
  ASSERT_TRUE(corregir("v1", {{"p-ef", "Efectivo USD", 10}, {"p-ze", "Punto de Venta", 10}, {"p-ab", "Pago Móvil", 5},
                              {"", "Efectivo Bs", 5}},
                       0)
                  .has_value());
  // The id of the new line is drawn during the correction, so it is looked up by its method and
  // shown as "nuevo" below.
  const auto nuevo = texto("SELECT id FROM Pagos_Pedido WHERE tipo_pago = 'Efectivo Bs'");
  // The changed lines keep their date, shift and origin, p-ab included. The new one is dated at
  // the sale's closing time, not at the moment of the correction, and joins turno-1; with another
  // date or shift the totals of that saved shift would no longer match its payments.
  EXPECT_EQ(texto("SELECT group_concat(r, ',') FROM (SELECT CASE WHEN id = ? THEN 'nuevo' ELSE id END || ':' || "
                  "tipo_pago || ':' || fecha_pago || ':' || cierre_turno_id || ':' || origen AS r FROM Pagos_Pedido "
                  "ORDER BY r)",
                  {nuevo}),
            "nuevo:Efectivo Bs:2026-03-05T10:30:00-04:00:turno-1:venta_local,"
            "p-ab:Pago Móvil:2026-03-06T09:00:00-04:00:turno-1:abono_local,"
            "p-ef:Efectivo USD:2026-03-05T10:30:00-04:00:turno-1:venta_local,"
            "p-ze:Punto de Venta:2026-03-05T10:30:00-04:00:turno-1:venta_local");
}

// Leaving a sale pending is a correction with no payments: it goes through the same receivable,
// the same queue and the same send.
TEST_F(CorreccionPagos, DejarPendienteBorraLosPagosYDebeElTotal) {
  nube.crearTabla("ventas_pagos");
  const std::string enNube = facturaNube(kVentaCorregida);
  // The 32.5 paid are the total of 30 plus a tip of 2.5. With the payments gone the tip goes too,
  // so the debt is 30 and not 32.5.
  pedido(kVentaCorregida, 30, 2.5);
  pago("p1", kVentaCorregida, "Zelle", 32.5);
  ASSERT_TRUE(DejarFacturaPendiente(app, kVentaCorregida, kPinGerente).has_value());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = ?", {kVentaCorregida}), 0);
  EXPECT_EQ(cuenta(kVentaCorregida), "30.0 pendiente");
  // The receivable copies what identifies the sale: the document number is the first eight
  // characters of its id, and the sale date is its closing time, not its creation.
  EXPECT_EQ(texto("SELECT factura_nube_id || '|' || sede_id || '|' || numero_documento || '|' || cliente_id || '|' || "
                  "nombre_eventual || '|' || total_original || '|' || fecha_venta FROM Cuentas_Por_Cobrar"),
            std::string(kVentaCorregida) + "|S1|7c1d2e3f|c-9|Rosa|30.0|2026-03-05T10:30:00-04:00");
  // The list of payments is present and empty. It makes the send delete what the cloud holds and
  // insert nothing.
  EXPECT_EQ(cola(kVentaCorregida),
            (Json{{"estado_pago", 2}, {"propina", 0}, {"saldo_pendiente", 30}, {"pagos", Json::array()}}));
  ASSERT_TRUE(enviarCola(kVentaCorregida).has_value());
  // The invoice is looked up first because the first DELETE and the PATCH need its cloud id. The
  // second DELETE reaches payments through the sale's id inside their own id_pos. There is no
  // POST, as no payment is left to insert.
  const std::vector<std::string> esperadas = {
      leerFactura(std::string("id_pos=eq.") + kVentaCorregida),
      "DELETE /rest/v1/ventas_pagos?factura_id=eq." + enNube,
      std::string("DELETE /rest/v1/ventas_pagos?id_pos=like.*") + kVentaCorregida + "*",
      "PATCH /rest/v1/ventas_facturas?id=eq." + enNube,
  };
  EXPECT_EQ(peticionesVentas(), esperadas);
  // Without a session: the publishable key.
  for (const auto& s : nube.solicitudes()) EXPECT_EQ(s.cabecera("Authorization"), "Bearer " + nube.clave());
}

// The audit text is compared in full, since it is the only place that keeps the payments a
// correction replaced.
TEST_F(CorreccionPagos, LaAuditoriaNombraAntesAhoraSaldoPropinaYGerente) {
  struct Caso {
    const char* nombre;
    std::vector<PagoEdicion> pagos;
    double propina;
    std::string detalle;
  };
  // The tip appears only when it changes: 1.00 to 2.50 in the first case, nothing in the second.
  // There 25 is paid against 30 plus the tip of 1, so 6.00 stays pending. Without payments the
  // text takes another form, with the earlier payments after the balance.
  const Caso casos[] = {
      {"con pagos y propina",
       {{"", "Zelle", 20}, {"", "Pago Móvil", 12.5}},
       2.5,
       "Venta: {id} | Antes: [Efectivo Bs: 10.00, Zelle: 20.00] -> Ahora: [Zelle: 20.00, Pago Móvil: 12.50] "
       "(Saldo Pendiente: 0.00 USD) | Propina: 1.00 -> 2.50 USD | Autorizó: Gerardo"},
      {"con pagos, propina igual",
       {{"", "Zelle", 25}},
       1,
       "Venta: {id} | Antes: [Efectivo Bs: 10.00, Zelle: 20.00] -> Ahora: [Zelle: 25.00] (Saldo Pendiente: 6.00 USD) "
       "| Autorizó: Gerardo"},
      {"sin pagos, la propina se va",
       {},
       0,
       "Venta: {id} | Métodos de pago ELIMINADOS -> Factura puesta PENDIENTE (Saldo: 30.00 USD) | Propina: 1.00 -> "
       "0.00 USD | Antes: [Efectivo Bs: 10.00, Zelle: 20.00] | Autorizó: Gerardo"},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = "aud-" + std::to_string(++n);
    pedido(id, 30, 1);
    pago(id + "-a", id, "Efectivo Bs", 10);
    pago(id + "-b", id, "Zelle", 20);
    ASSERT_TRUE(corregir(id, c.pagos, c.propina).has_value());
    std::string esperado = c.detalle;
    esperado.replace(esperado.find("{id}"), 4, id);
    // The "before" list follows the table's order.
    EXPECT_EQ(texto("SELECT detalle FROM Auditoria_Local WHERE detalle LIKE ?", {"Venta: " + id + " %"}), esperado);
    // Both user columns hold the manager's name, not the id u-ger. The space before % keeps the
    // search for aud-1 from matching a longer id that starts the same way.
    EXPECT_EQ(texto("SELECT usuario_id || '|' || gerente_aprobador_id || '|' || accion FROM Auditoria_Local WHERE "
                    "detalle LIKE ?",
                    {"Venta: " + id + " %"}),
              "Gerardo|Gerardo|Edición Métodos y Montos de Pago");
  }
}

// The sale exists and the arguments are complete, so the PIN is the only possible reason for the
// refusal in all three operations.
TEST_F(CorreccionPagos, SinPinDeGerenteNadaSeLeeEscribeNiEnvia) {
  pedido("v1", 20);
  pago("p1", "v1", "Zelle", 20);
  const std::string antes = instantanea();
  for (const std::string pin : {"", "   ", "9999"}) {
    SCOPED_TRACE("PIN «" + std::string(pin.empty() ? "vacío" : "otro") + "»");
    const Resultado<void> rs[] = {
        corregir("v1", montosCorreccion({5}), 0, pin),
        DejarFacturaPendiente(app, "v1", pin),
        CambiarMetodoPagoVenta(app, "v1", "", "Pago Móvil", pin),
    };
    for (const auto& r : rs) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, "PIN incorrecto o sin permisos de gerencia");
      // The message must not repeat the PIN typed. An empty text would be found in any message, so
      // for the empty PIN a character that cannot appear is searched for instead.
      EXPECT_EQ(r.error().mensaje.find(pin.empty() ? "\x01" : pin), std::string::npos);
    }
  }
  // A background request could still be on its way; only after the tasks have stopped does an
  // empty list prove that nothing was sent.
  esperarTareas();
  EXPECT_EQ(instantanea(), antes);
  // The full list is checked, not just the sales requests, so a PIN lookup in the cloud would fail
  // the test too.
  EXPECT_TRUE(nube.solicitudes().empty());
}

// The PIN is empty in these calls. If it were checked first, the message would be the one about
// the PIN and not the one about the missing data.
TEST_F(CorreccionPagos, LosArgumentosSeRevisanAntesQueElPin) {
  EXPECT_EQ(corregir("  ", montosCorreccion({1}), 0, "").error().mensaje, "ID de pedido no especificado");
  EXPECT_EQ(DejarFacturaPendiente(app, "", "").error().mensaje, "ID de pedido no especificado");
  EXPECT_EQ(CambiarMetodoPagoVenta(app, "", "", "Zelle", "").error().mensaje,
            "datos incompletos para actualizar método de pago");
  // A method made of spaces counts as missing.
  EXPECT_EQ(CambiarMetodoPagoVenta(app, "v1", "", "  ", "").error().mensaje,
            "datos incompletos para actualizar método de pago");
}

TEST_F(CorreccionPagos, UnaVentaDesconocidaNoSeCorrigeNiSeEnviaNada) {
  // A row of the branch-wide list carries a cloud invoice id.
  pedido("otra", 20);
  // Another sale with its payment gives the snapshot content, so a change that hit the wrong sale
  // would show.
  pago("p-otra", "otra", "Zelle", 20);
  const std::string antes = instantanea();
  const std::string nube1 = "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b";
  // The PIN is right here, so the refusal comes from the sale. The last call also names a payment,
  // which must not get round the check on the sale.
  const Resultado<void> rs[] = {
      corregir(nube1, montosCorreccion({5}), 0),
      DejarFacturaPendiente(app, nube1, kPinGerente),
      DejarFacturaPendiente(app, "1", kPinGerente),
      CambiarMetodoPagoVenta(app, nube1, "", "Zelle", kPinGerente),
      CambiarMetodoPagoVenta(app, nube1, "pago-nube", "Zelle", kPinGerente),
  };
  for (const auto& r : rs) {
    ASSERT_FALSE(r.has_value());
    // Only the start is fixed, because the text after it may differ between the operations.
    EXPECT_TRUE(r.error().mensaje.starts_with("pedido no encontrado")) << r.error().mensaje;
  }
  esperarTareas();
  EXPECT_EQ(instantanea(), antes);
  EXPECT_TRUE(nube.solicitudes().empty());
}

TEST_F(CorreccionPagos, LaColaReescribeLaNubeEnSuOrdenYOtraVezIgual) {
  // With a session the session is the bearer; the company is the invoice's.
  const std::string token = nube.emitirSesion("u-ger").access_token;
  pedido(kVentaCorregida, 20);
  pago("p1", kVentaCorregida, "Zelle", 20);
  // The cloud keys the sale's payments by its own invoice id, not the till's.
  const std::string factura = facturaNube(kVentaCorregida);
  nube.crearTabla("ventas_pagos");
  // The old payment has no id_pos, so only the DELETE by the invoice's cloud id can remove it.
  nube.insertar("ventas_pagos", Json{{"id", "viejo"}, {"factura_id", factura}, {"tipo_pago", "Zelle"}, {"monto", 20}});
  // 15 + 10 = 25 against 20, with -1 asking for the excess, gives the tip of 5 and the balance of
  // 0 expected in the PATCH. One line has an id and the other has none, to follow both kinds to
  // the cloud.
  ASSERT_TRUE(corregir(kVentaCorregida, {{"pago-a", "Zelle", 15}, {"", "", 10}}, -1).has_value());
  // Nothing reaches the cloud until the outbox sends the row.
  esperarTareas();
  EXPECT_TRUE(peticionesVentas().empty());
  ASSERT_TRUE(enviarCola(kVentaCorregida, token).has_value());
  // The stand-in now holds the new payments only, under the cloud's invoice.
  const auto enNube = nube.filas("ventas_pagos");
  ASSERT_EQ(enNube.size(), 2u);
  EXPECT_EQ(enNube[0]["id_pos"], "pago-a");
  for (const auto& f : enNube) EXPECT_EQ(f["factura_id"], factura);
  // The deletes come before the insert. That order is what makes a repeated send harmless: it
  // first removes the payments that the earlier one inserted.
  const std::vector<std::string> esperadas = {
      leerFactura(std::string("id_pos=eq.") + kVentaCorregida),
      "DELETE /rest/v1/ventas_pagos?factura_id=eq." + factura,
      std::string("DELETE /rest/v1/ventas_pagos?id_pos=like.*") + kVentaCorregida + "*",
      "POST /rest/v1/ventas_pagos",
      "PATCH /rest/v1/ventas_facturas?id=eq." + factura,
  };
  ASSERT_EQ(peticionesVentas(), esperadas);
  // Sent again (its answer lost), the row leaves the same payments (the
  // stand-in draws each row's own key anew).
  auto sinClave = [](std::vector<Json> filas) {
    for (auto& f : filas) f.erase("id");
    return filas;
  };
  ASSERT_TRUE(enviarCola(kVentaCorregida, token).has_value());
  EXPECT_EQ(sinClave(nube.filas("ventas_pagos")), sinClave(enNube));

  const auto post = nube.solicitudes("POST", "/rest/v1/ventas_pagos").at(0);
  EXPECT_EQ(post.cabecera("Prefer"), "return=minimal");
  EXPECT_EQ(post.cabecera("Authorization"), "Bearer " + token);
  const Json cuerpo = post.json();
  ASSERT_EQ(cuerpo.size(), 2u);
  // Read from the table, so that the till and the cloud are held to the same date.
  const std::string fecha = texto("SELECT fecha_pago FROM Pagos_Pedido WHERE id = 'pago-a'");
  // Comparing the whole object also proves that no empty bank fields travel with a payment that
  // has none.
  EXPECT_EQ(cuerpo[0], (Json{{"factura_id", factura},
                             {"id_pos", "pago-a"},
                             {"tipo_pago", "Zelle"},
                             {"monto", 15},
                             {"fecha_pago", fecha},
                             {"empresa_id", "emp-1"}}));
  // A new line gets one id here and another in the cloud.
  const std::string local =
      texto("SELECT id FROM Pagos_Pedido WHERE pedido_id = ? AND id != 'pago-a'", {kVentaCorregida});
  EXPECT_EQ(cuerpo[1]["tipo_pago"], "Efectivo USD");
  EXPECT_EQ(cuerpo[1]["id_pos"].get<std::string>().size(), 36u);
  EXPECT_NE(cuerpo[1]["id_pos"], local);
  // Both sends must patch the invoice with the same figures; a repeat that added to them would
  // show here.
  for (const auto& s : nube.solicitudes("PATCH", "/rest/v1/ventas_facturas"))
    EXPECT_EQ(s.json(), (Json{{"estado_pago", 1}, {"propina", 5}, {"saldo_pendiente", 0}}));
  // The new line keeps its cloud id from one send to the next.
  const auto posts = nube.solicitudes("POST", "/rest/v1/ventas_pagos");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].json(), cuerpo);
}

// A correction replaces the payments under the invoice the cloud holds: a
// till's sale by its id_pos, a sale the till brought from the cloud by the
// cloud's id; with no invoice there no payment is left hanging from nothing
// and the row waits in the outbox.
TEST_F(CorreccionPagos, LosPagosVanBajoLaFacturaQueLaNubeTiene) {
  struct Caso {
    const char* nombre;
    std::string venta;
    std::optional<Json> factura;  // the cloud's invoice of the sale
    std::string bajo;             // the factura_id the new payment hangs from; "" none sent
  };
  // v1 is found by id_pos. v2 belongs to another till, so that search finds nothing and the
  // invoice is found because its own id equals the sale's. v3 has no invoice under either.
  const Caso casos[] = {
      {"venta de esta caja", "v1", Json{{"id", "f-nube"}, {"id_pos", "v1"}}, "f-nube"},
      {"venta traída de la nube", "v2", Json{{"id", "v2"}, {"id_pos", "otra-caja-7"}}, "v2"},
      {"la nube no la tiene", "v3", std::nullopt, ""},
  };
  nube.crearTabla("ventas_facturas");
  nube.crearTabla("ventas_pagos");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.factura) nube.insertar("ventas_facturas", *c.factura);
    const std::string viejo = "viejo-" + c.venta;
    // For the sale without an invoice the old payment hangs from an unrelated one, to check that
    // the failed send deletes nothing.
    nube.insertar("ventas_pagos", Json{{"id", viejo}, {"factura_id", c.bajo.empty() ? "f-otra" : c.bajo},
                                       {"tipo_pago", "Zelle"}, {"monto", 20}});
    pedido(c.venta, 20);
    pago("p-" + c.venta, c.venta, "Zelle", 20);
    // The line keeps its id and changes only the method, so the payment that arrives in the cloud
    // can be recognised by a known id_pos.
    ASSERT_TRUE(corregir(c.venta, {{"p-" + c.venta, "Pago Móvil", 20}}, 0).has_value());
    const auto r = enviarCola(c.venta);
    if (c.bajo.empty()) {
      ASSERT_FALSE(r.has_value());
      // The send fails with the sale's name in the message; success here would let the row be
      // taken as delivered.
      EXPECT_EQ(r.error().mensaje, "la nube aún no tiene la factura de la venta " + c.venta);
    } else {
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    }
    // Gathers the old payment, wherever it hangs, and whatever hangs from the invoice. One row is
    // right in every case: a missed delete would leave two, and a missed insert none.
    std::vector<Json> suyos;
    for (const auto& f : nube.filas("ventas_pagos"))
      if (f.value("id", "") == viejo || (!c.bajo.empty() && f.value("factura_id", "") == c.bajo)) suyos.push_back(f);
    ASSERT_EQ(suyos.size(), 1u);
    if (c.bajo.empty()) {
      EXPECT_EQ(suyos[0]["id"], viejo);  // another invoice's payment stays
    } else {
      EXPECT_EQ(suyos[0]["id_pos"], "p-" + c.venta);
      EXPECT_EQ(suyos[0]["tipo_pago"], "Pago Móvil");
    }
  }
}

// 12* is not fit for a LIKE filter, so its payments are deleted by invoice alone. V_1 is fit once
// escaped, and its send does include that DELETE.
TEST_F(CorreccionPagos, SinFormaDeIdNoHayPeticionLike) {
  nube.crearTabla("ventas_pagos");
  facturaNube("12*");
  facturaNube("V_1");
  pedido("12*", 20);
  pago("p1", "12*", "Zelle", 20);
  pedido("V_1", 20);
  ASSERT_TRUE(corregir("12*", montosCorreccion({20}), 0).has_value());
  // The method change comes after the correction has reached the cloud, as at
  // the counter.
  ASSERT_TRUE(enviarCola("12*").has_value());
  // The first row is still in the outbox, since the helper does not remove it. The method change
  // replaces it, and the next send carries the new payments.
  ASSERT_TRUE(CambiarMetodoPagoVenta(app, "12*", "", "Pago Móvil", kPinGerente).has_value());
  ASSERT_TRUE(enviarCola("12*").has_value());
  ASSERT_TRUE(DejarFacturaPendiente(app, "V_1", kPinGerente).has_value());
  ASSERT_TRUE(enviarCola("V_1").has_value());
  // In an eq filter the asterisk is escaped as %2A, so the id is taken literally and not as a
  // pattern.
  const std::vector<std::string> una = {
      leerFactura("id_pos=eq.12%2A"),
      "DELETE /rest/v1/ventas_pagos?factura_id=eq.nube-12%2A",
      "POST /rest/v1/ventas_pagos",
      "PATCH /rest/v1/ventas_facturas?id=eq.nube-12%2A",
  };
  // A method change rewrites the sale's payments whole, just as a correction does, so two sends
  // produce the same four requests twice.
  std::vector<std::string> esperadas = una;
  esperadas.insert(esperadas.end(), una.begin(), una.end());
  auto todas = peticionesVentas();
  std::vector<std::string> de12, deV;
  for (const auto& p : todas)
    (p.find("V_1") != std::string::npos || p.find("V%5C_1") != std::string::npos ? deV : de12).push_back(p);
  EXPECT_EQ(de12, esperadas);
  // V_1 has no payments, so nothing is inserted after the deletes.
  const std::vector<std::string> esperadasV = {
      leerFactura("id_pos=eq.V_1"),
      "DELETE /rest/v1/ventas_pagos?factura_id=eq.nube-V_1",
      "DELETE /rest/v1/ventas_pagos?id_pos=like.*V%5C_1*",
      "PATCH /rest/v1/ventas_facturas?id=eq.nube-V_1",
  };
  EXPECT_EQ(deV, esperadasV);
}

TEST_F(CorreccionPagos, CambiarMetodoSinPagoCambiaTodosYAuditaConLaHoraDeLaMaquina) {
  const char* tzAntes = std::getenv("TZ");
  // A copy is needed because setenv may invalidate the pointer that getenv returned. Whether the
  // variable existed is remembered apart: unset and empty are not the same.
  const std::string guardada = tzAntes ? tzAntes : "";
  ::setenv("TZ", "UTC-05:30", 1);  // POSIX: five and a half hours east
  ::tzset();
  const std::string factura = facturaNube(kVentaCorregida);
  pedido(kVentaCorregida, 20);
  pago("p1", kVentaCorregida, "Zelle", 12);
  pago("p2", kVentaCorregida, "Efectivo Bs", 8);
  // An empty payment id means all the sale's payments. The result is asserted only after the zone
  // has been restored, since a failed ASSERT returns at once and would leave the changed zone to
  // the tests that follow.
  const auto r = CambiarMetodoPagoVenta(app, kVentaCorregida, "", " Pago Móvil ", kPinGerente);
  if (tzAntes)
    ::setenv("TZ", guardada.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(texto("SELECT group_concat(DISTINCT tipo_pago) FROM Pagos_Pedido"), "Pago Móvil");
  EXPECT_EQ(texto("SELECT detalle FROM Auditoria_Local WHERE accion = 'Cambio Metodo de Pago'"),
            std::string("Venta: ") + kVentaCorregida + " | Pago: Zelle -> Pago Móvil | Autorizó: Gerardo");
  const std::string fecha = texto("SELECT fecha FROM Auditoria_Local WHERE accion = 'Cambio Metodo de Pago'");
  EXPECT_TRUE(fecha.ends_with("+05:30")) << fecha;
  // 19 characters of date and time plus 6 of offset, so there are no fractions of a second.
  EXPECT_EQ(fecha.size(), 25u) << fecha;

  // The change goes through the outbox, and a second one takes the place of
  // the first still waiting: one row, the sale's payments as they now stand.
  sql("UPDATE Pagos_Pedido SET referencia = 'REF-9', verificado = 1 WHERE id = 'p1'");
  ASSERT_TRUE(CambiarMetodoPagoVenta(app, kVentaCorregida, "p2", "Zelle", kPinGerente).has_value());
  EXPECT_EQ(texto("SELECT tipo_pago FROM Pagos_Pedido WHERE id = 'p1'"), "Pago Móvil");
  EXPECT_EQ(texto("SELECT tipo_pago FROM Pagos_Pedido WHERE id = 'p2'"), "Zelle");
  // A second row here would mean that the first change was still waiting and could send p2 with
  // its earlier method.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 1);
  esperarTareas();
  EXPECT_TRUE(peticionesVentas().empty());
  nube.crearTabla("ventas_pagos");
  nube.insertar("ventas_pagos", Json{{"id", "viejo"}, {"factura_id", factura}, {"tipo_pago", "Zelle"}, {"monto", 20}});
  ASSERT_TRUE(enviarCola(kVentaCorregida).has_value());
  // Each payment keeps its amount, date and bank data; only its method moved.
  std::vector<std::string> enNube;
  for (const auto& f : nube.filas("ventas_pagos"))
    enNube.push_back(fmt::format("{} {} {} {} {}", f.value("id_pos", ""), f.value("tipo_pago", ""),
                                 f.value("monto", 0.0), f.value("referencia", ""), f.value("verificado", false)));
  // Sorted so that the comparison does not depend on the order in which the payments were sent.
  std::sort(enNube.begin(), enNube.end());
  // p2 changed method twice and still has its reference "ref". A method change keeps the bank
  // data, whereas a full correction drops it from a line whose method differs.
  EXPECT_EQ(enNube, (std::vector<std::string>{"p1 Pago Móvil 12 REF-9 true", "p2 Zelle 8 ref false"}));
  EXPECT_EQ(nube.solicitudes("PATCH", "/rest/v1/ventas_facturas").at(0).json(),
            (Json{{"estado_pago", 1}, {"propina", 0.0}, {"saldo_pendiente", 0.0}}));
}

// The sale, its payments, the receivable, the audit and the outbox row are written together: a
// failure in a late step must also undo the ones before it.
TEST_F(CorreccionPagos, UnFalloDeCuentaOAuditoriaDeshaceLaCorreccion) {
  struct Caso {
    const char* nombre;
    std::string disparador;
  };
  // Each trigger aborts one step of the correction. They share a name, so one has to be dropped
  // before the next is created.
  const Caso casos[] = {
      {"la cuenta no se actualiza",
       "CREATE TRIGGER falla BEFORE UPDATE ON Cuentas_Por_Cobrar BEGIN SELECT RAISE(ABORT, 'cuenta bloqueada'); END"},
      {"la auditoría no se escribe",
       "CREATE TRIGGER falla BEFORE INSERT ON Auditoria_Local BEGIN SELECT RAISE(ABORT, 'auditoría bloqueada'); END"},
      {"la cola no se escribe",
       "CREATE TRIGGER falla BEFORE INSERT ON Sync_Outbox BEGIN SELECT RAISE(ABORT, 'cola bloqueada'); END"},
  };
  pedido("v1", 30);
  pago("p1", "v1", "Zelle", 30);
  // The receivable must already exist: the first trigger fires on an UPDATE, and a correction that
  // inserted a new one would not set it off.
  sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES ('cxc', 'v1', 5, 'pendiente')");
  const std::string antes = instantanea();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql(c.disparador);
    // 18 against 30 leaves 12 owed, which forces the receivable to be updated from 5 and so
    // reaches all the steps under test.
    const auto r = corregir("v1", montosCorreccion({18}), 0);
    ASSERT_FALSE(r.has_value());
    // The trigger's own text has to reach the caller, which shows that the failure was the one
    // provoked and not another.
    EXPECT_NE(r.error().mensaje.find("bloqueada"), std::string::npos) << r.error().mensaje;
    EXPECT_EQ(instantanea(), antes);
    // A method change touches no receivable; without its audit or its outbox
    // row it is not made either.
    const auto m = CambiarMetodoPagoVenta(app, "v1", "p1", "Pago Móvil", kPinGerente);
    // The method change should succeed only while the trigger sits on the receivables, and the
    // trigger's text tells which case this is.
    EXPECT_EQ(m.has_value(), c.disparador.find("Cuentas_Por_Cobrar") != std::string::npos);
    // A change that succeeded is undone by hand. Emptying the audit and the outbox is enough, as
    // both were empty when the snapshot was taken, and the next case then starts from the same
    // state.
    if (m)
      for (const char* q : {"UPDATE Pagos_Pedido SET tipo_pago = 'Zelle'", "DELETE FROM Sync_Outbox",
                            "DELETE FROM Auditoria_Local"})
        sql(q);
    EXPECT_EQ(instantanea(), antes);
    sql("DROP TRIGGER falla");
  }
  esperarTareas();
  EXPECT_TRUE(peticionesVentas().empty());
}

// Goes through the bridge with JSON arguments, so it covers the reading of the lines and not only
// the correction behind it.
TEST_F(CorreccionPagos, ElPuenteLeeLasLineasDeCorreccion) {
  pedido("v1", 20);
  auto r = llamar("ActualizarPagosVentaCompleto",
                  Json::array({"v1", Json::array({{{"id", ""}, {"tipo", "Zelle"}, {"monto", 20}}}), kPinGerente, 0}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // The integer 20 from the JSON is stored as a real number, hence 20.0.
  EXPECT_EQ(texto("SELECT tipo_pago || monto FROM Pagos_Pedido WHERE pedido_id = 'v1'"), "Zelle20.0");
  // An amount in words is an error that names the field. Reading it as 0 instead would replace the
  // sale's payments with an empty one.
  auto malo = llamar("ActualizarPagosVentaCompleto",
                     Json::array({"v1", Json::array({{{"tipo", "Zelle"}, {"monto", "veinte"}}}), kPinGerente, 0}));
  ASSERT_FALSE(malo.has_value());
  EXPECT_NE(malo.error().mensaje.find("monto"), std::string::npos) << malo.error().mensaje;
}

}  // namespace
}  // namespace tarvo::pos
