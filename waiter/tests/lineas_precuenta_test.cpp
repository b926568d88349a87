// The stored lines a waiter's pre-bill prints: for every account, what
// pos's reader gives for the ticket's fields, line for line and in order.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orders/tests/orders_entorno.h"
#include "pos/registros/lineas_pedido.h"
#include "waiter/manejadores/lineas_precuenta.h"

namespace tarvo::pruebas {
namespace {

// Checks that the pre-bill's stored lines match what pos's reader gives for the same account, over
// a table of cases. Each case empties both order tables, inserts its accounts and lines, reads
// them through both functions on one borrowed connection and compares the results as formatted
// strings. The fixed count in each case keeps two readers that are both empty, or both short by
// the same line, from passing as equal.
struct LineaGuardada {
  std::string pedido;
  // Held as bd::Valor instead of strings so that a case can leave them without a value, as the
  // lines with no id or no name do.
  bd::Valor id, nombre;
  // The default price of 2 is neither catalogue price, 3 or 5, so a reader that took the
  // catalogue's price would print a different line.
  double cantidad = 1, precio = 2;
  bd::Valor descuento;
  std::string producto = "A";
};

// What the ticket shows of each line.
std::vector<std::string> impresas(const std::vector<pos::ItemCarrito>& lineas) {
  std::vector<std::string> v;
  // For a double, {} writes the shortest digits that read back to the same value, so 0.1 + 0.2
  // appears as 0.30000000000000004 and a rounding difference between the readers shows.
  for (const auto& l : lineas)
    v.push_back(fmt::format("{}|{}|{}|{}", l.nombre, l.cantidad, l.precio_unitario, l.descuento));
  return v;
}

class LineasPrecuenta : public EntornoOrders {};

TEST_F(LineasPrecuenta, LoQueImprimeElLectorDePos) {
  sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Caja', 'cajero')");
  sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('A', 'Arepa', 3, 1)");
  // The nameless line stored with product J-1 can reach Jugo only through id_pos; product Z
  // matches neither column.
  sql("INSERT INTO Productos (id, id_pos, nombre, precio_venta, activo) VALUES ('X', 'J-1', 'Jugo', 5, 1)");
  struct Caso {
    const char* nombre;
    std::vector<std::string> pedidos;
    std::vector<LineaGuardada> lineas;
    std::string id;
    std::size_t esperadas;
  };
  const Caso casos[] = {
      {"nombres recortados, descuentos y cantidades",
       {"cta-4", "cta-5"},
       {{"cta-4", "l1", "  Arepa ", 2, 3, 1.25},
        {"cta-5", "l2", "Otra cuenta"},
        {"cta-4", "l3", "\tTé \n", 0.5, 2.1, bd::Valor()},
        {"cta-4", "l4", "Jugo", -1, 0.1 + 0.2}},
       "cta-4",
       3},
      {"sin nombre: el del catálogo, por id o por id_pos",
       {"cta-4"},
       {{"cta-4", "l1", ""}, {"cta-4", "l2", bd::Valor(), 1, 2, 0, "J-1"}, {"cta-4", "l3", "   ", 1, 2, 0, "Z"}},
       "cta-4",
       3},
      {"una línea sin id no se imprime",
       {"cta-4"},
       {{"cta-4", "l1", "Arepa"}, {"cta-4", bd::Valor(), "Fantasma"}, {"cta-4", "l3", "Jugo"}},
       "cta-4",
       2},
      {"una línea sin id en otra cuenta",
       {"cta-4", "cta-5"},
       {{"cta-4", "l1", "Arepa"}, {"cta-5", bd::Valor(), "Fantasma"}},
       "cta-4",
       1},
      {"otra cuenta cuyo id empieza por éste",
       {"cta-4", "cta-40"},
       {{"cta-40", "l1", "Jugo"}, {"cta-4", "l2", "Arepa"}},
       "cta-4",
       2},
      {"otra cuenta con el mismo id en mayúsculas",
       {"cta-4", "CTA-4"},
       {{"cta-4", "l1", "Arepa"}, {"CTA-4", "l2", "Jugo"}},
       "cta-4",
       2},
      {"el id con espacios alrededor", {"cta-4"}, {{"cta-4", "l1", "Arepa"}}, " cta-4 ", 1},
      {"los comodines son texto", {"abc"}, {{"abc", "l1", "Arepa"}}, "a_c", 0},
      {"sin líneas", {"cta-4", "cta-5"}, {{"cta-5", "l1", "Arepa"}}, "cta-4", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases reuse ids such as cta-4 and l1, so each one starts from empty tables, with the
    // lines removed before the accounts they point to.
    sql("DELETE FROM Detalles_Pedido");
    sql("DELETE FROM Pedidos");
    for (const auto& p : c.pedidos)
      sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'u1', 0, 'mesa', 'abierto')", {p});
    for (const auto& l : c.lineas)
      sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
          "descuento) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {l.id, l.pedido, l.producto, l.nombre, l.cantidad, l.precio, l.descuento});
    auto con = app.db()->prestar();
    ASSERT_TRUE(con.has_value());
    const auto esperadas = impresas(pos::leerLineasPedidoLocal(*con, c.id));
    EXPECT_EQ(esperadas.size(), c.esperadas);
    EXPECT_EQ(impresas(waiter::lineasDePrecuentaGuardadas(*con, c.id)), esperadas);
  }
}

}  // namespace
}  // namespace tarvo::pruebas
