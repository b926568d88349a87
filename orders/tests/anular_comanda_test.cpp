// Voiding an order with a manager's PIN.
#include <gtest/gtest.h>

#include <future>

#include "core/configuracion/credenciales_nube.h"
#include "orders/anulacion/anular_comanda.h"
#include "orders/tests/cuentas_entorno.h"
#include "platform/bcrypt/bcrypt.h"
#include "tools/nube_local/rpc_anulacion.h"

namespace tarvo::pruebas {
namespace {

constexpr const char* kRutaAnulacion = "/rest/v1/rpc/anular_venta_pos_cloud";
// The reason expected when the approval text carries none, or only blanks.
constexpr const char* kMotivoPorDefecto = "Anulación de orden/mesa desde POS";

// Starts every test with one open order, "v1" at "Mesa 5", a cashier without a PIN and two users
// who may approve. The cloud is not part of this set-up: tests that look at live requests call
// conNubeYAnulacion themselves, while the others check the local database, the outbox and the
// recorded cancellations.
class AnularComanda : public EntornoCuentas {
 protected:
  void SetUp() override {
    EntornoCuentas::SetUp();
    // The manager's PIN "4321" is stored as a bcrypt hash and the supervisor's as plain text, so
    // the tests cover both stored forms. Cost 4 is the lowest bcrypt accepts and keeps the set-up
    // quick.
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('cajero-1', 'Caja', 'cajero', NULL), "
        "('g1', 'Gerente Ana', 'GERENTE', ?), ('g2', 'Marta', 'supervisor', 'ZQ-8080')",
        {*bcrypt::generarHash("4321", 4)});
    // The branch id matters to the outbox: without one, the audit row is not queued.
    sql("UPDATE Configuracion_Local SET sede_id = 'S1' WHERE id = 1");
    sql("INSERT INTO Pedidos (id, usuario_id, nombre_eventual, mesero_nombre, total, tipo, estado) "
        "VALUES ('v1', 'cajero-1', 'Mesa 5', 'Luis', 40, 'mesa', 'abierto')");
  }

  void conNubeYAnulacion() {
    conNube("S1");
    nube_local::registrarRpcAnulacion(nube);
  }

  // The round is saved in impreso_cocina: 0 stands for a line the kitchen was never sent, a
  // positive number for one it was. The unit price is fixed at 10.
  void lineaGuardada(const std::string& id, const std::string& producto, const std::string& nombre, double cantidad,
                     int ronda) {
    sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
        "impreso_cocina) VALUES (?, 'v1', ?, ?, ?, 10, ?)",
        {id, producto, nombre, cantidad, ronda});
  }

  // Waits for the background tasks before returning, so callers can check cloud requests and
  // captured logs without a race.
  Resultado<void> anular(const std::string& aprobacion, const std::string& pedido = "v1",
                         const std::string& usuario = "Pedro") {
    auto r = orders::AnularComanda(app, pedido, usuario, aprobacion);
    EXPECT_TRUE(tareasTerminadas());
    return r;
  }

  // Parsing does not throw here: text that is not JSON gives a discarded value.
  Json filaOutbox(const std::string& entidad) {
    return Json::parse(texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = ?", {entidad}), nullptr, false);
  }
  int64_t filasOutbox(const std::string& entidad) {
    return contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = ?", {entidad});
  }
  std::string auditoria() { return texto("SELECT detalle FROM Auditoria_Local WHERE accion = 'Anulacion de Venta'"); }
};

// The approval is a PIN, optionally followed by ":::" and a reason. The reason is trimmed and a
// blank one counts as absent, so "4321:::   " gives the default text and "4321:::  Cliente se fue
// " gives "Cliente se fue".
TEST_F(AnularComanda, LasFormasDeLaAprobacion) {
  struct Caso {
    std::string aprobacion, motivo;
  };
  const std::vector<Caso> casos = {
      {"4321", kMotivoPorDefecto}, {"4321:::   ", kMotivoPorDefecto}, {"4321:::  Cliente se fue  ", "Cliente se fue"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aprobacion);
    // Every case voids the same order, so an earlier case's row must go or filaOutbox could read
    // it instead. From the second case on, this also shows that an order already voided is
    // accepted again.
    sql("DELETE FROM Sync_Outbox");
    ASSERT_TRUE(anular(c.aprobacion).has_value());
    const Json p = filaOutbox("anular_venta_rpc");
    EXPECT_EQ(p.value("p_motivo", ""), c.motivo);
    EXPECT_EQ(p.value("p_gerente", ""), "Gerente Ana");
  }
  EXPECT_EQ(columna("v1", "estado"), "anulado");
  EXPECT_NE(columna("v1", "fecha_cierre"), "NULL");
}

TEST_F(AnularComanda, UnPinVacioOIncorrectoNoTocaNada) {
  conNubeYAnulacion();
  // Round 1 marks the line as sent, so an accepted void would have produced a kitchen
  // cancellation; its absence below therefore means something.
  lineaGuardada("l1", "A", "Arepa", 1, 1);
  // An empty PIN and a wrong one, each with and without a reason; all four must give the same
  // message.
  for (const char* aprobacion : {"", ":::motivo", "0000", "0000:::motivo"}) {
    SCOPED_TRACE(aprobacion);
    auto r = anular(aprobacion);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, "PIN incorrecto o sin permisos de gerencia");
  }
  EXPECT_EQ(columna("v1", "estado"), "abierto");
  EXPECT_EQ(lineas("v1").size(), 1u);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 0);
  EXPECT_TRUE(cancelaciones.empty());
  EXPECT_TRUE(nube.solicitudes("POST", kRutaAnulacion).empty());
}

TEST_F(AnularComanda, SoloLasLineasEnviadasVanALaCocinaYTodasALaAuditoria) {
  lineaGuardada("l1", "A", "guardado", 2, 1);  // the catalogue's name wins
  // Round 0 keeps this line off the kitchen ticket, but the audit still lists it, under its saved
  // name.
  lineaGuardada("l2", "X", "Té frío", 0.25, 0);
  // No name was saved, so the audit's "Jugo" has to come from product B.
  lineaGuardada("l3", "B", "", 1.5, 2);
  // With a blank name and no other found, the product id stands in: the audit reads "1 x Y".
  lineaGuardada("l4", "Y", "  ", 1, 0);
  ASSERT_TRUE(anular("ZQ-8080:::Se equivocó").has_value());

  ASSERT_EQ(cancelaciones.size(), 1u);
  const auto& t = cancelaciones[0];
  EXPECT_EQ(t.pedido, "v1");
  EXPECT_EQ(t.mesa, "Mesa 5");
  EXPECT_EQ(t.mesero, "Luis");
  EXPECT_FALSE(t.desdeMesero);
  // Only l1 and l3 have a positive round, so two of the four lines reach the ticket.
  ASSERT_EQ(t.lineas.size(), 2u);
  EXPECT_EQ(t.lineas[0].nombre, "Arepa");
  EXPECT_EQ(t.lineas[0].cantidad, 2);
  EXPECT_EQ(t.lineas[1].producto_id, "B");
  for (const auto& l : t.lineas) EXPECT_EQ(l.comentario, "ORDEN ANULADA: Se equivocó");

  // Quantities carry no trailing zeros: 2, 0.25, 1.5. The lines follow the order in which they
  // were inserted.
  EXPECT_EQ(auditoria(),
            "Mesa/Venta: Mesa 5\nMesero: Luis\nAutorizó: Marta\nMotivo: Se equivocó\nArtículos:\n"
            "- 2 x Arepa\n- 0.25 x Té frío\n- 1.5 x Jugo\n- 1 x Y\n");
  // The lines are deleted by the void, so the audit text has to be built before that happens.
  EXPECT_TRUE(lineas("v1").empty());
}

TEST_F(AnularComanda, SinLineasEnviadasNoHayTicketPeroSeAnula) {
  lineaGuardada("l1", "A", "Arepa", 1, 0);
  ASSERT_TRUE(anular("4321").has_value());
  EXPECT_TRUE(cancelaciones.empty());
  EXPECT_EQ(columna("v1", "estado"), "anulado");
}

TEST_F(AnularComanda, LasFilasEnColaConYSinSede) {
  ASSERT_TRUE(anular("4321:::Prueba").has_value());
  // The open account's removal is queued with the row filter inside the entity name and an empty
  // object as its payload.
  EXPECT_EQ(texto("SELECT operacion || '|' || payload_json FROM Sync_Outbox WHERE entidad = "
                  "'pos_cuentas_abiertas?id=eq.v1'"),
            "DELETE|{}");
  const Json rpc = filaOutbox("anular_venta_rpc");
  EXPECT_EQ(texto("SELECT operacion FROM Sync_Outbox WHERE entidad = 'anular_venta_rpc'"), "RPC");
  // Compares the whole object, so an extra or missing key fails as well as a wrong value.
  EXPECT_EQ(rpc, (Json{{"p_id_pos", "v1"}, {"p_motivo", "Prueba"}, {"p_cajero", "Pedro"},
                       {"p_gerente", "Gerente Ana"}, {"p_sede_id", "S1"}, {"p_detalle", auditoria()}}));
  const Json a = filaOutbox("auditoria_pos");
  EXPECT_EQ(a.value("sede_id", ""), "S1");
  EXPECT_EQ(a.value("accion", ""), "Anulacion de Venta");
  EXPECT_EQ(a.value("usuario_id", ""), "Pedro");
  EXPECT_EQ(a.value("gerente_aprobador_id", ""), "Gerente Ana");
  EXPECT_EQ(a.value("detalle", ""), auditoria());
  // The queued audit row repeats the local row's id, and one timestamp is shared by both rows and
  // the order's closing date.
  EXPECT_EQ(a.value("id", ""), texto("SELECT id FROM Auditoria_Local"));
  EXPECT_EQ(a.value("fecha", ""), columna("v1", "fecha_cierre"));
  EXPECT_EQ(a.value("fecha", ""), texto("SELECT fecha FROM Auditoria_Local"));

  // Without a branch the void itself is still queued, with an empty p_sede_id, while the audit row
  // is left out.
  sql("DELETE FROM Sync_Outbox");
  sql("UPDATE Configuracion_Local SET sede_id = '' WHERE id = 1");
  ASSERT_TRUE(anular("4321").has_value());
  EXPECT_EQ(filaOutbox("anular_venta_rpc").value("p_sede_id", "?"), "");
  EXPECT_EQ(filasOutbox("auditoria_pos"), 0);
}

TEST_F(AnularComanda, AnularMesaEsDelCajero) {
  // The call passes only the order and the approval, with no user, so the void is recorded under
  // the fixed name "Cajero".
  auto r = llamar("AnularMesa", puente::Json::array({"v1", "4321"}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_TRUE(tareasTerminadas());
  EXPECT_EQ(texto("SELECT usuario_id FROM Auditoria_Local"), "Cajero");
  EXPECT_EQ(filaOutbox("anular_venta_rpc").value("p_cajero", ""), "Cajero");
}

TEST_F(AnularComanda, UnIdDesconocidoSeRechazaSinEscribirNada) {
  // The cloud is reachable and the PIN is right, so the unknown id is the only cause of the
  // refusal.
  conNubeYAnulacion();
  for (bool mesa : {false, true}) {
    auto r = mesa ? orders::AnularMesa(app, "fantasma", "4321") : anular("4321", "fantasma");
    // AnularMesa is called directly here, without the wait that anular includes, so the tasks are
    // awaited for both paths.
    EXPECT_TRUE(tareasTerminadas());
    ASSERT_FALSE(r.has_value()) << mesa;
    EXPECT_EQ(r.error().mensaje, "pedido no encontrado: fantasma");
  }
  EXPECT_EQ(auditoria(), "");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
  EXPECT_TRUE(nube.solicitudes("POST", kRutaAnulacion).empty());
  EXPECT_EQ(columna("v1", "estado"), "abierto");
}

TEST_F(AnularComanda, LasCuentasPorCobrarLineasYPagosSeAnulan) {
  sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('otro', 'cajero-1', 1, 'mesa', 'cobrado')");
  // k1 points to v1 by its order id, k2 only by its cloud invoice id, and k3 by neither. The first
  // two must end voided with nothing owed, while k3 keeps its 7.
  sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, factura_nube_id, monto_adeudado) VALUES "
      "('k1', 'v1', '', 40), ('k2', 'otro', 'v1', 40), ('k3', 'otro', '', 7)");
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('p1', 'v1', 'Efectivo', 5)");
  lineaGuardada("l1", "A", "Arepa", 1, 0);
  ASSERT_TRUE(anular("4321").has_value());
  EXPECT_EQ(texto("SELECT group_concat(id || ':' || estado || ':' || monto_adeudado, ' ') FROM "
                  "(SELECT * FROM Cuentas_Por_Cobrar ORDER BY id)"),
            "k1:anulado:0.0 k2:anulado:0.0 k3:pendiente:7.0");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = 'v1'"), 0);
  EXPECT_TRUE(lineas("v1").empty());
}

TEST_F(AnularComanda, SiElEstadoNoSeGuardaLaCocinaNoSeEntera) {
  lineaGuardada("l1", "A", "Arepa", 1, 1);
  // The trigger aborts any update of the order's status, which makes the void fail partway through
  // its writes.
  sql("CREATE TRIGGER sin_anular BEFORE UPDATE OF estado ON Pedidos BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
  auto r = anular("4321");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("bloqueado"), std::string::npos);
  // The line has round 1, so a ticket would be due; none may go out for a void that was not saved.
  EXPECT_TRUE(cancelaciones.empty());
  EXPECT_EQ(lineas("v1").size(), 1u);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
}

TEST_F(AnularComanda, LaAnulacionEnVivoLlevaLaMismaCargaYElPortadorDeLaSesion) {
  conNubeYAnulacion();
  // Without a session: the key as bearer.
  ASSERT_TRUE(anular("4321").has_value());
  auto s = nube.solicitudes("POST", kRutaAnulacion);
  ASSERT_EQ(s.size(), 1u);
  // The live request and the queued row must carry the same body.
  EXPECT_EQ(s[0].json(), filaOutbox("anular_venta_rpc"));
  EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + nube.clave());
  EXPECT_EQ(s[0].cabecera("apikey"), nube.clave());

  const auto sesion = nube.emitirSesion("u-1");
  ASSERT_TRUE(SetMasterKey(app, sesion.access_token).has_value());
  // Forgets the first void's request, so that the count of one below belongs to the second.
  nube.limpiarSolicitudes();
  ASSERT_TRUE(anular("4321").has_value());
  s = nube.solicitudes("POST", kRutaAnulacion);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + sesion.access_token);
}

TEST_F(AnularComanda, UnaNubeLentaNoDemoraLaRespuesta) {
  conNubeYAnulacion();
  std::promise<void> soltar;
  // A shared future can be copied along with the callback; a plain one would make the lambda
  // move-only.
  auto suelta = soltar.get_future().share();
  // The wait is capped at 20 seconds, so a void that blocked on the cloud would not hang the test
  // for good.
  nube.fallar("POST", kRutaAnulacion,
              {.veces = 1, .alLlegar = [suelta] { suelta.wait_for(std::chrono::seconds(20)); }});
  // The void answers while the cloud still holds its request.
  ASSERT_TRUE(orders::AnularComanda(app, "v1", "Pedro", "4321").has_value());
  EXPECT_EQ(columna("v1", "estado"), "anulado");
  // Released before waiting for the tasks, which otherwise could not finish until the cap ran out.
  soltar.set_value();
  EXPECT_TRUE(tareasTerminadas(std::chrono::seconds(30)));
}

TEST_F(AnularComanda, ElPinNuncaVaAlRegistroNiAUnError) {
  conNubeYAnulacion();
  testing::internal::CaptureStderr();
  // The wrong PIN and the right one both begin with "ZQ-8", so one search text finds either of
  // them.
  auto malo = anular("ZQ-8181:::motivo");
  auto bueno = anular("ZQ-8080:::motivo");
  // Both calls have waited for their tasks, so the captured text includes what those tasks logged.
  const std::string registro = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(malo.has_value());
  ASSERT_TRUE(bueno.has_value());
  EXPECT_EQ(malo.error().mensaje.find("ZQ-8"), std::string::npos);
  EXPECT_EQ(registro.find("ZQ-8"), std::string::npos) << registro;
  // Shows that the log was really captured; an empty capture would pass the search for the PIN.
  EXPECT_NE(registro.find("Audit: Mesa/Venta: Mesa 5"), std::string::npos) << registro;
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE instr(payload_json, 'ZQ-8')"), 0);
}

}  // namespace
}  // namespace tarvo::pruebas
