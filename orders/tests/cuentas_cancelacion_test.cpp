// What the kitchen was sent and a new save no longer holds becomes a
// cancellation ticket, started only once the save has committed.
#include <gtest/gtest.h>

#include "orders/tests/cuentas_entorno.h"

namespace tarvo::orders {
namespace {

using pruebas::Cuenta;
using pruebas::linea;

class DeteccionCancelaciones : public pruebas::EntornoCuentas {
 protected:
  // Joins the lines of all recorded tickets into product and quantity pairs, keeping their order,
  // and checks on the way that each line carries the cancellation mark.
  std::vector<std::pair<std::string, double>> cancelado() {
    std::vector<std::pair<std::string, double>> v;
    for (const auto& c : cancelaciones)
      for (const auto& l : c.lineas) {
        EXPECT_EQ(l.comentario, "CANCELADO");
        v.emplace_back(l.producto_id, l.cantidad);
      }
    return v;
  }
};

TEST_F(DeteccionCancelaciones, LoEnviadoQueFaltaSeCancela) {
  using Cant = std::vector<std::pair<std::string, double>>;
  // The first save stores enviadas, the second replaces them with nuevas, and esperado is what the
  // second must cancel.
  struct Caso {
    const char* nombre;
    std::vector<pos::ItemCarrito> enviadas;
    std::vector<pos::ItemCarrito> nuevas;
    Cant esperado;
  };
  // Quantities are compared per product over all its sent lines: 3 + 2 sent against 4 kept cancels
  // 1, even though the new line is not marked as sent. C, sent twice as 1, is cancelled once as 2,
  // in the place of its first line. In doubles 0.1 + 0.2 is slightly more than 0.3, and that
  // remainder must not become a ticket.
  const Caso casos[] = {
      {"menos unidades", {linea("A", 5, 10, true, 1)}, {linea("A", 2, 10, true, 1)}, {{"A", 3}}},
      {"las mismas", {linea("A", 5, 10, true, 1)}, {linea("A", 5, 10, true, 1)}, {}},
      {"más", {linea("A", 5, 10, true, 1)}, {linea("A", 6)}, {}},
      {"quitado", {linea("A", 5, 10, true, 1), linea("B", 1, 5, true, 1)}, {linea("B", 1, 5, true, 1)}, {{"A", 5}}},
      {"dos líneas enviadas", {linea("A", 3, 10, true, 1), linea("A", 2, 10, true, 2)}, {linea("A", 4)}, {{"A", 1}}},
      {"nunca enviado", {linea("A", 1, 10, true, 1), linea("C", 2)}, {linea("A", 1, 10, true, 1)}, {}},
      {"en orden de envío",
       {linea("C", 1, 8, true, 1), linea("A", 2, 10, true, 1), linea("C", 1, 8, true, 2)},
       {},
       {{"C", 2}, {"A", 2}}},
      {"pesos que suman lo mismo", {linea("A", 0.1, 10, true, 1), linea("A", 0.2, 10, true, 1)}, {linea("A", 0.3)},
       {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = std::string("k-") + c.nombre;
    guardarBien({.id = id, .lineas = c.enviadas, .modo = pruebas::Modo::SinImprimir});
    // Guards the starting point: the first save replaces nothing, so any ticket found later
    // belongs to the second.
    ASSERT_TRUE(cancelaciones.empty());
    guardarBien({.id = id, .nombre = "", .mesero = "Luis", .lineas = c.nuevas});
    EXPECT_EQ(cancelado(), c.esperado);
    if (!c.esperado.empty()) {
      // One save gives one ticket, however many products it drops.
      ASSERT_EQ(cancelaciones.size(), 1u);
      EXPECT_EQ(cancelaciones[0].pedido, id);
      EXPECT_EQ(cancelaciones[0].mesero, "Luis");
      EXPECT_FALSE(cancelaciones[0].desdeMesero);
      // The stored name wins over the save's.
      EXPECT_EQ(cancelaciones[0].mesa, "Mesa 4");
    }
    // The recorded tickets pile up across cases, and the next case expects to start with none.
    cancelaciones.clear();
  }
}

TEST_F(DeteccionCancelaciones, SinNombreGuardadoLaMesaEsLaDelGuardado) {
  // Saving with an empty name leaves none stored, so the ticket has to take "Barra" from the
  // second save.
  guardarBien({.id = "k1", .nombre = "", .lineas = {linea("A", 2, 10, true, 1)}});
  guardarBien({.id = "k1", .nombre = "Barra", .mesero = "Ana", .lineas = {}});
  ASSERT_EQ(cancelaciones.size(), 1u);
  EXPECT_EQ(cancelaciones[0].mesa, "Barra");
  // The second save has no lines, so this name cannot have come from it.
  EXPECT_EQ(cancelaciones[0].lineas[0].nombre, "Arepa");
}

TEST_F(DeteccionCancelaciones, UnPedidoCerradoOAnuladoNoCancelaNada) {
  for (const char* estado : {"cobrado", "anulado"}) {
    SCOPED_TRACE(estado);
    const std::string id = std::string("k-") + estado;
    guardarBien({.id = id, .lineas = {linea("A", 5, 10, true, 1)}});
    // The state is set directly in the table. On an open account the next save, which drops all 5
    // of A, would cancel them.
    sql("UPDATE Pedidos SET estado = ? WHERE id = ?", {estado, id});
    guardarBien({.id = id, .lineas = {linea("B", 1)}, .total = 5});
    EXPECT_TRUE(cancelaciones.empty());
    // Saved all the same, and open again.
    EXPECT_EQ(columna(id, "estado"), "abierto");
  }
}

TEST_F(DeteccionCancelaciones, ElDespachoQueFallaSeRegistraYAvisaALaPagina) {
  // No station and no printer anywhere: the real dispatch cannot print.
  despachoCancelacion(app).imprimir = &imprimirComandaCancelacionInterna;
  sql("DELETE FROM Estaciones_Impresion");
  guardarBien({.id = "k2", .lineas = {linea("A", 5, 10, true, 1)}});
  // The capture has to start before the save and end after the background tasks finish, because
  // the failed dispatch writes its message from there.
  testing::internal::CaptureStderr();
  auto r = guardar({.id = "k2", .lineas = {}});
  ASSERT_TRUE(tareasTerminadas());
  const std::string log = testing::internal::GetCapturedStderr();
  // Printing starts after the commit, so its failure must not turn the save into an error.
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_NE(log.find("[Impresion Cocina] ERROR imprimiendo cancelación: debes configurar una impresora en los Ajustes"),
            std::string::npos)
      << log;
  const auto avisos = eventos("error_impresion");
  ASSERT_EQ(avisos.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this checks the prefix and
  // leaves the text after "5X " open.
  EXPECT_EQ(avisos[0].rfind("Error al imprimir cancelación en cocina: debes configurar una impresora en los Ajustes "
                            "(no preparar: 5X ",
                            0),
            0u)
      << avisos[0];
}

}  // namespace
}  // namespace tarvo::orders
