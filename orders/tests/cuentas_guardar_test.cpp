// Saving an open account: ids and cashier, kitchen rounds, the balance of a
// table paid from a waiter's device, the waiter rules, what an update keeps,
// and the tasks started after the commit.
#include <gtest/gtest.h>

#include "orders/tests/cuentas_entorno.h"

namespace tarvo::orders {
namespace {

using pruebas::Cuenta;
using pruebas::linea;
using pruebas::LineaGuardada;
using pruebas::Modo;

class GuardarCuenta : public pruebas::EntornoCuentas {};

TEST_F(GuardarCuenta, SinIdNiCajeroCreaLaCuentaConCajeroUno) {
  const std::string id = guardarBien({.lineas = {linea("A", 1)}, .total = 10});
  EXPECT_EQ(id.size(), 36u);
  // Thirty-six characters with a dash after the eighth is the text form of a UUID, so the save
  // must have made the id itself.
  EXPECT_EQ(id[8], '-');
  EXPECT_EQ(columna(id, "usuario_id"), "cajero-1");
  EXPECT_EQ(columna(id, "tipo"), "mesa");
  EXPECT_EQ(columna(id, "estado"), "abierto");
  EXPECT_EQ(columna(id, "estado_mesa"), "ABIERTA");
  EXPECT_EQ(texto("SELECT nombre || '/' || rol FROM Usuarios WHERE id = 'cajero-1'"), "Cajero/cajero");
  EXPECT_EQ(vivos, std::vector<std::string>{id});
  // A known cashier keeps the name it has.
  sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u7', 'Marta', 'cajero')");
  // There is no id here either, so this opens a second account; only the user's row is of
  // interest.
  guardarBien({.usuario = "u7", .lineas = {linea("A", 1)}});
  EXPECT_EQ(texto("SELECT nombre FROM Usuarios WHERE id = 'u7'"), "Marta");
}

// New lines share one round, one above the highest already sent: with rounds 1 and 2 on the
// account, l3 and l4 both become round 3.
TEST_F(GuardarCuenta, LasLineasNuevasSonLaRondaSiguiente) {
  // Saved without printing so that the account starts with two sent rounds while rondas stays
  // empty; the size check after the next save then counts that save alone.
  guardarBien({.id = "c1",
               .lineas = {linea("A", 1, 10, true, 1, "l1"), linea("B", 2, 5, true, 2, "l2")},
               .modo = Modo::SinImprimir});
  const std::string id = guardarBien({.id = "c1",
                                      .mesero = "Ana",
                                      .lineas = {linea("A", 1, 10, true, 1, "l1"), linea("B", 2, 5, true, 2, "l2"),
                                                 linea("C", 1, 8, false, 0, "l3"), linea("A", 3, 10, false, 0, "l4")},
                                      .copias = 2});
  EXPECT_EQ(lineas(id), (std::vector<LineaGuardada>{{"l1", "A", 1, 1}, {"l2", "B", 2, 2}, {"l3", "C", 1, 3},
                                                   {"l4", "A", 3, 3}}));
  ASSERT_EQ(rondas.size(), 1u);
  EXPECT_EQ(rondas[0].pedido, "c1");
  EXPECT_EQ(rondas[0].ronda, 3);
  EXPECT_EQ(rondas[0].mesa, "Mesa 4");
  EXPECT_EQ(rondas[0].mesero, "Ana");
  EXPECT_EQ(rondas[0].copias, 2);
  EXPECT_FALSE(rondas[0].sinPantallas);
  // The kitchen gets just the two new lines, while the table keeps all four.
  ASSERT_EQ(rondas[0].lineas.size(), 2u);
  EXPECT_EQ(rondas[0].lineas[0].id, "l3");
  EXPECT_EQ(rondas[0].lineas[1].id, "l4");

  // A sent line that comes back without its round is round 1; with every
  // line sent nothing is dispatched.
  rondas.clear();
  // The cart is the whole account: l2 and l4 are absent from it, so their rows go. l1 arrives with
  // round 0 and is stored as 1, and l3 keeps its 3.
  guardarBien({.id = "c1", .lineas = {linea("A", 1, 10, true, 0, "l1"), linea("C", 1, 8, true, 3, "l3")}});
  EXPECT_EQ(lineas(id), (std::vector<LineaGuardada>{{"l1", "A", 1, 1}, {"l3", "C", 1, 3}}));
  EXPECT_TRUE(rondas.empty());
  // Three saves, three live copies: neither the save without printing nor the one with nothing to
  // dispatch skips this step.
  EXPECT_EQ(vivos.size(), 3u);
}

TEST_F(GuardarCuenta, SinImprimirGuardaSinRondaYLaSiguienteLaEnvia) {
  // Round 0 in the table means the line is still waiting for the kitchen.
  guardarBien({.id = "c2", .lineas = {linea("A", 1, 10, false, 0, "l1")}, .modo = Modo::SinImprimir});
  EXPECT_EQ(lineas("c2"), (std::vector<LineaGuardada>{{"l1", "A", 1, 0}}));
  EXPECT_TRUE(rondas.empty());
  EXPECT_EQ(vivos.size(), 1u);

  // l1 still comes as unsent, so it leaves together with the new l2. No round was used by the
  // first save, hence both get 1 rather than 2.
  guardarBien({.id = "c2", .lineas = {linea("A", 1, 10, false, 0, "l1"), linea("B", 1, 5, false, 0, "l2")}});
  EXPECT_EQ(lineas("c2"), (std::vector<LineaGuardada>{{"l1", "A", 1, 1}, {"l2", "B", 1, 1}}));
  ASSERT_EQ(rondas.size(), 1u);
  EXPECT_EQ(rondas[0].ronda, 1);
  EXPECT_EQ(rondas[0].lineas.size(), 2u);

  // GuardarComandaAbierta is the same save with the stations' copies.
  auto r = GuardarComandaAbierta(app, "c2", "S1", "cajero-1", "", "Mesa 4", "", "", "",
                                 {linea("A", 1, 10, true, 1, "l1"), linea("C", 1, 8)}, 18, 0);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_TRUE(tareasTerminadas());
  ASSERT_EQ(rondas.size(), 2u);
  // l1 comes back as round 1, so the new Cachapa line makes round 2.
  EXPECT_EQ(rondas[1].ronda, 2);
  // This function has no copies argument and the dispatch receives 0.
  EXPECT_EQ(rondas[1].copias, 0);
}

// The balance is what the total leaves after the payment, never below 0, and up to two cents of it
// count as paid. The table's state follows from that balance. The tip depends on who saves: a user
// id starting with mesero- and a tip of 0 keeps the stored one, while the till's 0 overwrites it.
TEST_F(GuardarCuenta, SaldoDeUnaMesaPagadaDesdeElMesero) {
  struct Caso {
    const char* nombre;
    // What the order already holds when the second save arrives; the usuario, total and propina
    // below are what that save brings.
    double pagado, propinaGuardada;
    std::string usuario;
    double total, propina;
    double propinaEsperada, saldo;
    std::string estado;
  };
  // With 49.98 paid of 50 the missing 0.02 is forgiven, with 49.97 the 0.03 stays open. In the
  // rows with a tip, 55 covers the 50 and the stored 5, so they end with a balance of 0 and differ
  // only in the tip.
  const Caso casos[] = {
      {"pagada entera", 50, 0, "cajero-1", 50, 0, 0, 0, "PAGADA_EN_MESA"},
      {"dos céntimos de tolerancia", 49.98, 0, "cajero-1", 50, 0, 0, 0, "PAGADA_EN_MESA"},
      {"tres céntimos abren", 49.97, 0, "cajero-1", 50, 0, 0, 0.03, "ABIERTA"},
      {"nada pagado", 0, 0, "cajero-1", 50, 0, 0, 50, "ABIERTA"},
      {"ronda de mesero guarda la propina", 55, 5, "mesero-9", 50, 0, 5, 0, "PAGADA_EN_MESA"},
      {"la caja la pone en cero", 55, 5, "cajero-1", 50, 0, 0, 0, "PAGADA_EN_MESA"},
      {"el mesero con propina nueva", 55, 5, "mesero-9", 50, 2, 2, 0, "PAGADA_EN_MESA"},
      {"líneas añadidas", 50, 0, "cajero-1", 65, 0, 0, 15, "ABIERTA"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = std::string("s-") + c.nombre;
    guardarBien({.id = id, .lineas = {linea("A", 5)}, .total = 50});
    // The state is set to paid in each case, including those that owe money, so an ABIERTA
    // afterwards can only come from the save working it out again.
    sql("UPDATE Pedidos SET total_pagado = ?, propina = ?, estado_mesa = 'PAGADA_EN_MESA' WHERE id = ?",
        {c.pagado, c.propinaGuardada, id});
    guardarBien({.id = id, .usuario = c.usuario, .lineas = {linea("A", 5)}, .total = c.total, .propina = c.propina});
    EXPECT_DOUBLE_EQ(std::stod(columna(id, "propina")), c.propinaEsperada);
    // In doubles 50 - 49.97 is slightly more than 0.03, beyond what this comparison tolerates, so
    // the stored balance has to be rounded.
    EXPECT_DOUBLE_EQ(std::stod(columna(id, "saldo_pendiente")), c.saldo);
    EXPECT_EQ(columna(id, "estado_mesa"), c.estado);
    // A save must leave the amount paid alone: the payment was recorded elsewhere.
    EXPECT_DOUBLE_EQ(std::stod(columna(id, "total_pagado")), c.pagado);
  }
}

// The stored waiter wins when a mesero- user saves with printing, and also when the name given is
// blank. Otherwise the given name replaces it, trimmed.
TEST_F(GuardarCuenta, ElMeseroGuardadoGanaSoloEnLaRondaDelMesero) {
  struct Caso {
    const char* nombre;
    std::string usuario;
    std::string mesero;
    Modo modo;
    std::string esperado;
  };
  const Caso casos[] = {
      {"ronda de mesero", "mesero-3", "Luis", Modo::ConCopias, "Ana"},
      {"desde la caja", "cajero-1", "Luis", Modo::ConCopias, "Luis"},
      {"mesero sin imprimir", "mesero-3", "Luis", Modo::SinImprimir, "Luis"},
      {"en blanco", "cajero-1", "  ", Modo::ConCopias, "Ana"},
      {"recortado", "cajero-1", " Luis ", Modo::ConCopias, "Luis"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = std::string("m-") + c.nombre;
    guardarBien({.id = id, .mesero = "Ana", .lineas = {linea("A", 1)}});
    // The first save dispatched a round of its own; without this the size check below would find
    // two.
    rondas.clear();
    guardarBien({.id = id, .usuario = c.usuario, .mesero = c.mesero, .lineas = {linea("A", 1), linea("B", 1)},
                 .modo = c.modo});
    EXPECT_EQ(columna(id, "mesero_nombre"), c.esperado);
    if (c.modo == Modo::ConCopias) {
      ASSERT_EQ(rondas.size(), 1u);
      // The kitchen gets the waiter as the call gave it.
      EXPECT_EQ(rondas[0].mesero, c.mesero);
      // The flag follows the user id's prefix alone, not the waiter's name.
      EXPECT_EQ(rondas[0].sinPantallas, c.usuario.starts_with("mesero-"));
    }
  }
}

// Covers three kinds of data: what is fixed when the account is created, what an empty argument
// leaves alone, and what each save replaces.
TEST_F(GuardarCuenta, UnaActualizacionConservaLoQueNoTrae) {
  sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero')");
  guardarBien({.id = "c3",
               .sede = "S1",
               .usuario = "u1",
               .clienteId = "cli-1",
               .nombre = "Barra Alta",
               .cedula = "V-1",
               .telefono = "0414",
               .lineas = {linea("A", 1)},
               .total = 10});
  // Neither value travels in a save, so both are set by hand. The old date also makes it plain if
  // an update stamps a new one.
  sql("UPDATE Pedidos SET total_pagado = 3, fecha_creacion = '2026-01-01T10:00:00-04:00' WHERE id = 'c3'");
  // This row and the next hang from the order. They would be lost if the save deleted the order
  // with its dependents and inserted it again.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('pg1', 'c3', 'Pago Móvil', 3)");
  sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado) VALUES ('cx1', 'c3', 7)");

  // Branch S2 and user u2 must be ignored, since those were fixed at creation. The empty name and
  // the missing client, document and phone keep the stored values; the total and the line are
  // taken.
  guardarBien({.id = "c3", .sede = "S2", .usuario = "u2", .nombre = "", .lineas = {linea("A", 2)}, .total = 20});
  EXPECT_EQ(columna("c3", "sede_id"), "S1");
  EXPECT_EQ(columna("c3", "usuario_id"), "u1");
  EXPECT_EQ(columna("c3", "tipo"), "mesa");
  EXPECT_EQ(columna("c3", "total_pagado"), "3.0");
  EXPECT_EQ(columna("c3", "fecha_creacion"), "2026-01-01T10:00:00-04:00");
  EXPECT_EQ(columna("c3", "nombre_eventual"), "Barra Alta");
  EXPECT_EQ(columna("c3", "cliente_cedula"), "V-1");
  EXPECT_EQ(columna("c3", "cliente_telefono"), "0414");
  EXPECT_EQ(columna("c3", "cliente_id"), "cli-1");
  EXPECT_EQ(columna("c3", "total"), "20.0");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = 'c3'"), 1);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar WHERE pedido_id = 'c3'"), 1);
  EXPECT_EQ(lineas("c3").size(), 1u);

  // New values replace the stored ones.
  guardarBien({.id = "c3", .clienteId = "cli-2", .nombre = "Terraza", .cedula = "V-2", .telefono = "0412",
               .lineas = {linea("A", 2)}, .total = 20});
  EXPECT_EQ(columna("c3", "nombre_eventual"), "Terraza");
  EXPECT_EQ(columna("c3", "cliente_cedula"), "V-2");
  EXPECT_EQ(columna("c3", "cliente_telefono"), "0412");
  EXPECT_EQ(columna("c3", "cliente_id"), "cli-2");
}

// Being closed does not block a save. What counts is the balance afterwards: 50 against 50 paid
// leaves the order closed, 60 against 50 leaves 10 owing and opens it again.
TEST_F(GuardarCuenta, UnPedidoCerradoSeReabreSalvoQueQuedePagado) {
  guardarBien({.id = "c4", .lineas = {linea("A", 5)}, .total = 50});
  sql("UPDATE Pedidos SET estado = 'cobrado', fecha_cierre = '2026-01-01T12:00:00-04:00', total_pagado = 50 "
      "WHERE id = 'c4'");
  // Still fully paid, so both the closing state and the closing date must survive.
  guardarBien({.id = "c4", .lineas = {linea("A", 5)}, .total = 50});
  EXPECT_EQ(columna("c4", "estado_mesa"), "PAGADA_EN_MESA");
  EXPECT_EQ(columna("c4", "estado"), "cobrado");
  EXPECT_EQ(columna("c4", "fecha_cierre"), "2026-01-01T12:00:00-04:00");

  // One more Arepa brings 10 of debt: the state returns to abierto and the closing date is
  // cleared, so no open order carries one.
  guardarBien({.id = "c4", .lineas = {linea("A", 6)}, .total = 60});
  EXPECT_EQ(columna("c4", "estado_mesa"), "ABIERTA");
  EXPECT_EQ(columna("c4", "estado"), "abierto");
  EXPECT_EQ(columna("c4", "fecha_cierre"), "NULL");
}

// Printing starts after the commit, so its failure cannot undo the save. The call succeeds, the
// line stays, and the error reaches the page as an event and the log as a line.
TEST_F(GuardarCuenta, UnaRondaQueNoSeImprimeAvisaALaPagina) {
  falloRonda = "la cola Cocina no existe";
  // Capture starts before the save and ends after the tasks, because the log line is written by
  // the task and not by the call.
  testing::internal::CaptureStderr();
  auto r = guardar({.id = "c5", .lineas = {linea("A", 1)}, .total = 10});
  ASSERT_TRUE(tareasTerminadas());
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, "c5");
  EXPECT_EQ(eventos("error_impresion"),
            std::vector<std::string>{"Error al imprimir comanda en cocina: la cola Cocina no existe"});
  EXPECT_NE(log.find("[Impresion Cocina] ERROR imprimiendo comanda: la cola Cocina no existe"), std::string::npos);
  EXPECT_EQ(lineas("c5").size(), 1u);
}

// These calls go through the page's binding with JSON arguments, where a wrong type must be
// refused before anything is written or started.
TEST_F(GuardarCuenta, DatosQueNoSonDelCarritoNoGuardanNada) {
  struct Caso {
    const char* nombre;
    puente::Json args;
    std::string error;
  };
  // Arguments are counted from 1 in the messages: the cart is the ninth, the total the tenth, the
  // tip the eleventh and the copies the twelfth. "10" in quotes is refused even though it reads as
  // a number.
  const Caso casos[] = {
      {"cantidad en texto",
       puente::Json::array({"", "S1", "", "", "Mesa 1", "", "", "",
                            puente::Json::array({{{"producto_id", "A"}, {"cantidad", "dos"}}}), 10, 0, 1}),
       "cantidad"},
      {"total en texto",
       puente::Json::array({"", "S1", "", "", "Mesa 1", "", "", "",
                            puente::Json::array({{{"producto_id", "A"}, {"cantidad", 1}}}), "10", 0, 1}),
       "argumentos inválidos para GuardarComandaAbiertaConCopias: el argumento 10 (total) debe ser un número"},
      {"propina en texto",
       puente::Json::array({"", "S1", "", "", "Mesa 1", "", "", "",
                            puente::Json::array({{{"producto_id", "A"}, {"cantidad", 1}}}), 10, "x", 1}),
       "argumentos inválidos para GuardarComandaAbiertaConCopias: el argumento 11 (propina) debe ser un número"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = llamar("GuardarComandaAbiertaConCopias", c.args);
    ASSERT_FALSE(r.has_value());
    // A fragment is enough for the first case, whose message need only name the field.
    EXPECT_NE(r.error().mensaje.find(c.error), std::string::npos) << r.error().mensaje;
  }
  ASSERT_TRUE(tareasTerminadas());
  // Checked once after the loop: a row, a queued entry or a task from any of the cases would show
  // here.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
  EXPECT_TRUE(rondas.empty());
  EXPECT_TRUE(vivos.empty());

  // The page's call, whole: three saves bound by their argument counts.
  auto r = llamar("GuardarComandaAbiertaConCopias",
                  puente::Json::array({"p1", "S1", "", "", "Mesa 1", "", "", "Ana",
                                       puente::Json::array({{{"producto_id", "A"}, {"cantidad", 1}}}), 10, 0, 2}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, "p1");
  // Eleven arguments, without the copies. The cart is empty and p1 already has a line, so both
  // calls also show that an account may be saved with no lines at all.
  const auto once = puente::Json::array({"p1", "S1", "", "", "", "", "", "", puente::Json::array(), 0, 0});
  r = llamar("GuardarComandaSinImprimir", once);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  r = llamar("GuardarComandaAbierta", once);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
}

}  // namespace
}  // namespace tarvo::orders
