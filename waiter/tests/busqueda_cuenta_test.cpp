// Which open account a waiter's request lands on: the reference with each
// kind's window, then the table's names of the last 18 hours.
#include <gtest/gtest.h>

#include "waiter/recepcion/busqueda_cuenta.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

using waiter::ClaseSolicitud;

// Gives the searches a suite of their own; the database and the helpers that fill it come from
// EntornoVivo.
class BusquedaCuenta : public EntornoVivo {};

// Each case leaves a single account in the database and asks whether one request reaches it, so a
// wrong answer points to one rule: the window, the spelling of the name, the state or the kind of
// request.
TEST_F(BusquedaCuenta, CadaSolicitudEncuentraSuCuenta) {
  struct Caso {
    const char* nombre;
    PedidoPrueba cuenta;
    std::string mesa, referencia;
    ClaseSolicitud clase;
    bool encontrada;
  };
  // 19 hours is past the 18 of the names but still within a round's window for a reference. The 30
  // hours below are past that one too, and only the alert, whose reference has no window, gets
  // there.
  const PedidoPrueba vieja19h{.id = "P19", .mesa = "7", .fecha = "-19 hours"};
  const PedidoPrueba vieja30h{.id = "P30", .mesa = "7", .fecha = "-30 hours"};
  const PedidoPrueba mesaAna{.id = "PA", .nombre = "Mesa 7 - Ana", .fecha = "-1 hours"};
  // Taken as LIKE wildcards, "5%" and "5_" would both reach this table 50; they have to be read as
  // plain characters.
  const PedidoPrueba mesa50{.id = "P50", .nombre = "Mesa 50 - Ana", .fecha = "-1 hours"};
  const PedidoPrueba pequena{.id = "PP", .mesa = "mesa pequeña", .fecha = "-1 hours"};
  // Its id is the very text a waiter would send as the table. A release and a pre-bill accept that
  // match; a round doesn't, so its lines can't land here by that road.
  const PedidoPrueba porId{.id = "Barra", .nombre = "Cliente de paso", .fecha = "-1 hours"};
  // Stored in any letter case and spacing, and with capitals beyond ASCII
  // (the Kelvin sign folds to k).
  const PedidoPrueba mayusculas{.id = "PM", .nombre = "MESA 7 - ANA", .fecha = "-1 hours"};
  // The name counts as table 7's only with a space on both sides of the dash.
  const PedidoPrueba sinEspacio{.id = "PG", .nombre = "Mesa 7 -Ana", .fecha = "-1 hours"};
  // Guards against matching by prefix: "Mesa 70" begins with "Mesa 7".
  const PedidoPrueba setenta{.id = "P70", .nombre = "Mesa 70 - Ana", .fecha = "-1 hours"};
  // The space before and the tab after are dropped, and the request's "Mesa k7" also matches
  // without its "Mesa".
  const PedidoPrueba kelvin{.id = "PK", .mesa = " \u212A7\t", .fecha = "-1 hours"};
  // Ten letters with two cases each already make 2^10 = 1024 spellings, so a search that listed
  // them all would grow out of hand with the length of the name.
  const PedidoPrueba muchasFormas{.id = "PI", .mesa = "iiiiiiiiii", .fecha = "-1 hours"};
  // Asked for by its own id and by an alert, the widest road there is, to show that the state
  // alone rules it out.
  const PedidoPrueba cerrada{.id = "PC", .estado = "cerrado", .mesa = "7", .fecha = "-1 hours"};
  const Caso casos[] = {
      {"19 h: no por nombres", vieja19h, "7", "", ClaseSolicitud::ronda, false},
      {"19 h: por su id", vieja19h, "7", "P19", ClaseSolicitud::ronda, true},
      {"19 h: liberación por su id", vieja19h, "7", "P19", ClaseSolicitud::liberacion, true},
      {"30 h: no por id en una ronda", vieja30h, "7", "P30", ClaseSolicitud::ronda, false},
      {"30 h: una alerta por su id", vieja30h, "7", "P30", ClaseSolicitud::alerta, true},
      {"'Mesa 7 - Ana' para '7'", mesaAna, "7", "", ClaseSolicitud::ronda, true},
      {"'Mesa 7 - Ana' para 'mesa 7'", mesaAna, "mesa 7", "", ClaseSolicitud::cancelacion, true},
      {"'5%' no ensancha", mesa50, "5%", "", ClaseSolicitud::ronda, false},
      {"'5_' no ensancha", mesa50, "5_", "", ClaseSolicitud::ronda, false},
      {"mayúsculas Unicode", pequena, "MESA PEQUEÑA", "", ClaseSolicitud::ronda, true},
      {"id = texto: liberación", porId, "Barra", "", ClaseSolicitud::liberacion, true},
      {"id = texto: precuenta", porId, "Barra", "", ClaseSolicitud::precuenta, true},
      {"id = texto: no en una ronda", porId, "Barra", "", ClaseSolicitud::ronda, false},
      {"'MESA 7 - ANA' para '7'", mayusculas, "7", "", ClaseSolicitud::ronda, true},
      {"'Mesa 7 -Ana' no es de '7'", sinEspacio, "7", "", ClaseSolicitud::ronda, false},
      {"'Mesa 70 - Ana' no es de '7'", setenta, "7", "", ClaseSolicitud::ronda, false},
      {"signo Kelvin", kelvin, "Mesa k7", "", ClaseSolicitud::ronda, true},
      {"un nombre de muchas formas", muchasFormas, "IIIIIIIIII", "", ClaseSolicitud::ronda, true},
      {"cerrada: no", cerrada, "7", "PC", ClaseSolicitud::alerta, false},
      {"sin mesa: ninguna", PedidoPrueba{.id = "PV", .fecha = "-1 hours"}, "", "", ClaseSolicitud::ronda, false},
  };
  for (const auto& c : casos) {
    // An account left by an earlier case could answer for this one, as several share table 7.
    sql("DELETE FROM Pedidos");
    pedido(c.cuenta);
    waiter::ComandaRemota r;
    r.mesa_identificador = c.mesa;
    r.pos_cuenta_id = c.referencia;
    auto e = waiter::buscarCuentaDeComanda(app, r, c.clase);
    EXPECT_EQ(e.has_value(), c.encontrada) << c.nombre;
    // The account is read only when one was both found and expected; a mismatch has already been
    // reported above, and the remaining cases still run.
    if (e && c.encontrada) {
      EXPECT_EQ(e->id, c.cuenta.id) << c.nombre;
    }
  }
}

TEST_F(BusquedaCuenta, LaReferenciaDeUnaSolicitudAnteriorLlevaASuCuenta) {
  pedido({.id = "P1", .mesa = "3", .fecha = "-2 hours"});
  // The reference may name an earlier request instead of an account: cm-0 was applied to P1, so
  // "[CUENTA_ID: cm-0 ]" leads to P1. The other row was never tied to an account.
  sql("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, pedido_id) VALUES ('cm-0', '', 'Mesa 3', 'P1')");
  sql("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, pedido_id) VALUES ('cm-vacia', '', 'Mesa 3', '')");
  waiter::ComandaRemota r;
  // No account sits at table 9, so only the reference can lead to P1.
  r.mesa_identificador = "Mesa 9";
  r.comentario_general = "[CUENTA_ID: cm-0 ]";
  testing::internal::CaptureStderr();
  auto e = waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::ronda);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->id, "P1");
  EXPECT_NE(log.find("[MeseroSync] Comanda vinculada directamente a cuenta abierta por CUENTA_ID: P1"),
            std::string::npos)
      << log;
  // A release reads the reference only as an account id.
  EXPECT_FALSE(waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::liberacion).has_value());
  // The earlier request exists but its account is '', and the table's name finds nothing either.
  r.comentario_general = "[CUENTA_ID:cm-vacia]";
  EXPECT_FALSE(waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::ronda).has_value());
}

TEST_F(BusquedaCuenta, LaAlertaLeeLosImportesDeLaCuenta) {
  pedido({.id = "P1", .mesa = "4", .fecha = "-1 hours", .total = 12.5});
  // A NULL tip has to read as 0 and a NULL table state as ABIERTA, so the settlement can do its
  // sums without checking for them.
  sql("UPDATE Pedidos SET propina = NULL, total_pagado = 2, estado_mesa = NULL WHERE id = 'P1'");
  waiter::ComandaRemota r;
  r.pos_cuenta_id = "P1";
  auto e = waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::alerta);
  ASSERT_TRUE(e.has_value());
  EXPECT_DOUBLE_EQ(e->total, 12.5);
  EXPECT_DOUBLE_EQ(e->propina, 0);
  EXPECT_DOUBLE_EQ(e->total_pagado, 2);
  EXPECT_EQ(e->estado_mesa, "ABIERTA");
}

// The names come with the account on every road, '' where they are NULL.
TEST_F(BusquedaCuenta, LaCuentaTraeSusNombres) {
  pedido({.id = "P1", .mesa = "4", .nombre = "Ana Pérez", .fecha = "-1 hours", .mesero = "Rosa"});
  pedido({.id = "P2", .mesa = "7", .fecha = "-1 hours"});
  sql("UPDATE Pedidos SET nombre_eventual = NULL, mesero_nombre = NULL WHERE id = 'P2'");
  // Both accounts are looked up by reference and by table, since each road could read the names on
  // its own and forget the NULLs.
  struct Caso {
    std::string referencia, mesa, id, nombre, mesero;
  } casos[] = {
      {"P1", "", "P1", "Ana Pérez", "Rosa"},
      {"", "4", "P1", "Ana Pérez", "Rosa"},
      {"P2", "", "P2", "", ""},
      {"", "7", "P2", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.referencia + "|" + c.mesa);
    waiter::ComandaRemota r;
    r.pos_cuenta_id = c.referencia;
    r.mesa_identificador = c.mesa;
    auto e = waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::precuenta);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->id, c.id);
    EXPECT_EQ(e->nombre_eventual, c.nombre);
    EXPECT_EQ(e->mesero_nombre, c.mesero);
  }
}

// Among several matches the newest wins; the release's own id match beats
// a newer name match.
TEST_F(BusquedaCuenta, LaMasRecienteGanaSalvoElIdParaLiberar) {
  // The oldest of the three, and the only one whose id is the table's text. The other two match by
  // name, one through its table and one through its customer name.
  pedido({.id = "Terraza", .nombre = "Otra", .fecha = "-5 hours"});
  pedido({.id = "P-vieja", .mesa = "Terraza", .fecha = "-4 hours"});
  pedido({.id = "P-nueva", .nombre = "Terraza", .fecha = "-1 hours"});
  waiter::ComandaRemota r;
  r.mesa_identificador = " Terraza ";
  // A round leaves the id match out and takes the one from 1 hour ago over the one from 4; the
  // spaces around the table don't count.
  EXPECT_EQ(waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::ronda)->id, "P-nueva");
  EXPECT_EQ(waiter::buscarCuentaDeComanda(app, r, ClaseSolicitud::liberacion)->id, "Terraza");
}

}  // namespace
}  // namespace tarvo::pruebas
