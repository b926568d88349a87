// Resolving order lines onto local products, and storing a line inside the
// caller's transaction.
#include <gtest/gtest.h>

#include "pos/resolucion/insertar_detalle.h"
#include "pos/resolucion/resolver_producto.h"
#include "pos/tests/pos_entorno.h"

namespace tarvo::pos {
namespace {

// One product per situation: one with a cloud id, a barcode and a name, one with a NULL barcode,
// several with empty keys, one inactive, one whose name starts with a non-ASCII letter and one
// with a barcode but no name. The tests rely on these exact ids and names.
class Resolver : public pruebas::EntornoPos {
 protected:
  void SetUp() override {
    pruebas::EntornoPos::SetUp();
    sql("INSERT INTO Productos (id, id_pos, codigo_barras, nombre, precio_venta, activo) VALUES "
        "('p-cafe', 'nube-cafe', '7591', 'Café Negro', 1, 1), "
        "('p-arepa', '', NULL, 'Arepa', 2, 1), "
        "('p-hamb', '', '', 'Hamburguesa', 5, 1), "
        "('p-promo', '', '', 'Promo Cócteles 2x1', 8, 1), "
        "('p-off', '', '', 'Inactivo', 1, 0), "
        "('p-angel', '', '', 'ángel', 1, 1), "
        "('p-sin-nombre', '', '000', '', 1, 1)");
  }
};

TEST_F(Resolver, UnaLineaVaAlProductoLocalConElNombreQueCorresponde) {
  struct Caso {
    const char* nombre;
    const char* id;
    const char* dado;
    ProductoResuelto esperado;
  };
  // A given name that differs from the code is normally kept, as with "Cafecito"; one that is
  // empty or repeats the code is replaced by the product's name. When the code finds nothing, the
  // name is tried, and a match on the full name returns the stored spelling: "arepa" gives
  // "Arepa". For "Hamburguesa (doble)" the part before the parenthesis finds p-hamb and the given
  // text stays; with the parenthesis first there is no such part, so the line comes back as given.
  const Caso casos[] = {
      {"código de barras como id y nombre", "7591", "7591", {"p-cafe", "Café Negro"}},
      {"id de la nube con texto del cajero", "nube-cafe", "Cafecito", {"p-cafe", "Cafecito"}},
      {"id local sin nombre", "p-cafe", "", {"p-cafe", "Café Negro"}},
      {"id con blancos y nombre vacío", "  p-arepa  ", "", {"p-arepa", "Arepa"}},
      {"nombre en otras mayúsculas", "x1", "arepa", {"p-arepa", "Arepa"}},
      {"nombre con blancos", "x1", "  AREPA ", {"p-arepa", "Arepa"}},
      {"nombre con variante entre paréntesis", "x2", "Hamburguesa (doble)", {"p-hamb", "Hamburguesa (doble)"}},
      {"paréntesis al comienzo", "x2", "(doble) Hamburguesa", {"x2", "(doble) Hamburguesa"}},
      {"id de promoción 2x1", "promo-2x1-ab", "Mojito + Daiquiri", {"p-promo", "Mojito + Daiquiri"}},
      {"nombre que empieza por Promo C", "x3", "PROMO COCTELES: Mojito", {"p-promo", "PROMO COCTELES: Mojito"}},
      {"producto inactivo por id", "p-off", "Inactivo", {"p-off", "Inactivo"}},
      {"nombre de un producto inactivo", "x4", "Inactivo", {"x4", "Inactivo"}},
      {"mayúsculas fuera de ASCII no se pliegan", "x5", "ÁNGEL", {"x5", "ÁNGEL"}},
      {"producto sin nombre: sigue por el nombre", "000", "Arepa", {"p-arepa", "Arepa"}},
      {"desconocido sin nombre", "x6", "", {"x6", "x6"}},
      {"nombre igual al id no se busca", "Arepa", "Arepa", {"Arepa", "Arepa"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The whole result is compared, id and name together, since a right id with the wrong name
    // would still print a wrong line.
    EXPECT_EQ(resolverProductoLocal(app, c.id, c.dado), c.esperado);
  }
}

// A code two products share goes to the one stored first, whichever key
// of each it is: the cloud id of the first beats the local id of the second.
TEST_F(Resolver, CodigoCompartidoVaAlProductoGuardadoPrimero) {
  // X9 is the cloud id of p-viejo and the local id of a later row, so the two keys compete. B7 is
  // a barcode on two rows, the first of them inactive.
  sql("INSERT INTO Productos (id, id_pos, codigo_barras, nombre, precio_venta, activo) VALUES "
      "('p-viejo', 'X9', '', 'Viejo', 1, 1), ('X9', '', '', 'Nuevo', 1, 1), "
      "('p-apagado', '', 'B7', 'Apagado', 1, 0), ('p-barras', '', 'B7', 'Barras', 1, 1)");
  EXPECT_EQ(resolverProductoLocal(app, "X9", ""), (ProductoResuelto{"p-viejo", "Viejo"}));
  // Being stored first does not help an inactive product: p-apagado is passed over and the active
  // p-barras takes the code.
  EXPECT_EQ(resolverProductoLocal(app, "B7", ""), (ProductoResuelto{"p-barras", "Barras"}));
  // Several products have an empty cloud id or barcode, and an empty code must not match them.
  EXPECT_EQ(resolverProductoLocal(app, "", ""), (ProductoResuelto{"", ""}));
}

TEST_F(Resolver, SinProductoDePromocionOConsultaFallidaVuelveLoDado) {
  sql("DELETE FROM Productos WHERE id = 'p-promo'");
  EXPECT_EQ(resolverProductoLocal(app, "promo-2x1-ab", "Mojito"), (ProductoResuelto{"promo-2x1-ab", "Mojito"}));
  // Without the table the query itself fails. The resolver still answers: the id comes back
  // without its blanks, and since no name was given the id stands in for it.
  sql("DROP TABLE Productos");
  EXPECT_EQ(resolverProductoLocal(app, " p-cafe ", ""), (ProductoResuelto{"p-cafe", "p-cafe"}));
}

// The id inside the line and its kitchen flag are left at their defaults; the insert takes the row
// id and the kitchen value as separate arguments.
ItemCarrito linea() {
  ItemCarrito i;
  i.producto_id = "p-cafe";
  i.nombre = "Café Negro";
  i.cantidad = 2;
  i.precio_unitario = 1.5;
  i.descuento = 0.5;
  i.comentario = "sin azúcar";
  return i;
}

class InsertarDetalle : public pruebas::EntornoPos {
 protected:
  void SetUp() override {
    pruebas::EntornoPos::SetUp();
    // The lines reference their order through a foreign key, so ped-1 has to exist before a detail
    // can be stored.
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('ped-1', 'sistema', 3, 'venta', "
        "'abierto')");
  }
};

TEST_F(InsertarDetalle, GuardaTodasLasColumnasYUnIdNuevoCuandoFalta) {
  {
    // The transaction belongs to the caller: the insert function only adds rows to it, and
    // confirming it is done here. The block ends it before the reads that follow.
    auto tx = app.db()->transaccion();
    ASSERT_TRUE(tx.has_value());
    ASSERT_TRUE(insertarDetallePedidoTx(*tx, "d1", "ped-1", 2, linea()).has_value());
    // An empty id asks for a generated one, which lets this second row be found later as the one
    // that is not d1.
    ASSERT_TRUE(insertarDetallePedidoTx(*tx, "", "ped-1", 0, linea()).has_value());
    ASSERT_TRUE(tx->confirmar().has_value());
  }
  // Joining the columns into one text checks them all at once. Quantity 2 comes back as "2.0"
  // because it is stored as a real, and the 2 near the end is the kitchen argument of the call,
  // not the quantity.
  EXPECT_EQ(texto("SELECT pedido_id || '|' || producto_id || '|' || nombre_producto || '|' || cantidad || '|' || "
                  "precio_unitario || '|' || descuento || '|' || impreso_cocina || '|' || notas "
                  "FROM Detalles_Pedido WHERE id = 'd1'"),
            "ped-1|p-cafe|Café Negro|2.0|1.5|0.5|2|sin azúcar");
  const std::string nuevo = texto("SELECT id FROM Detalles_Pedido WHERE id != 'd1'");
  // A UUID written with hyphens has 36 characters; the value changes on each run, so just its
  // length is checked.
  EXPECT_EQ(nuevo.size(), 36u) << nuevo;
}

TEST_F(InsertarDetalle, UnPedidoQueNoExisteEsErrorYLaTransaccionSigue) {
  auto tx = app.db()->transaccion();
  ASSERT_TRUE(tx.has_value());
  // In SQLite a failed constraint undoes its own statement and leaves the transaction open, so the
  // caller may go on. The next insert and the commit prove it, and d2 ends up as the only row.
  auto r = insertarDetallePedidoTx(*tx, "d1", "no-existe", 0, linea());
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("FOREIGN KEY"), std::string::npos) << r.error().mensaje;
  ASSERT_TRUE(insertarDetallePedidoTx(*tx, "d2", "ped-1", 0, linea()).has_value());
  ASSERT_TRUE(tx->confirmar().has_value());
  EXPECT_EQ(texto("SELECT group_concat(id) FROM Detalles_Pedido"), "d2");
}

// A file of the oldest shape: the line table has neither name nor discount.
TEST(InsertarDetalleAntiguo, LaFormaReducidaGuardaLaLineaYSoloAmbosFallosSonError) {
  // A bare in-memory database is used instead of the fixture, whose line table has the name and
  // discount columns that are absent here.
  auto db = bd::Pool::abrir(":memory:");
  ASSERT_TRUE(db.has_value());
  for (const char* s : {"CREATE TABLE Pedidos (id TEXT PRIMARY KEY)",
                        "CREATE TABLE Detalles_Pedido (id TEXT PRIMARY KEY, pedido_id TEXT NOT NULL, producto_id TEXT "
                        "NOT NULL, cantidad REAL NOT NULL, precio_unitario REAL NOT NULL, notas TEXT, impreso_cocina "
                        "BOOLEAN DEFAULT FALSE, FOREIGN KEY (pedido_id) REFERENCES Pedidos(id) ON DELETE CASCADE)",
                        "INSERT INTO Pedidos (id) VALUES ('ped-1')"})
    ASSERT_TRUE((*db)->ejecutar(s).has_value()) << s;
  {
    auto tx = (*db)->transaccion();
    ASSERT_TRUE(tx.has_value());
    // The name and discount of the line have no column to go to, yet the insert succeeds and keeps
    // the rest.
    EXPECT_TRUE(insertarDetallePedidoTx(*tx, "d1", "ped-1", 1, linea()).has_value());
    // This one fails in the reduced shape too, because the order does not exist. The error has to
    // be the foreign key one, not a complaint about the missing columns.
    auto r = insertarDetallePedidoTx(*tx, "d2", "no-existe", 1, linea());
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().mensaje.find("FOREIGN KEY"), std::string::npos) << r.error().mensaje;
    ASSERT_TRUE(tx->confirmar().has_value());
  }
  std::string fila;
  // If no row reaches the callback, the text stays empty and the comparison below fails.
  ASSERT_TRUE((*db)->consultarFila("SELECT id || '|' || producto_id || '|' || cantidad || '|' || impreso_cocina || "
                                   "'|' || notas FROM Detalles_Pedido",
                                   {}, [&](const bd::Fila& f) { fila = f.texto(0); }));
  EXPECT_EQ(fila, "d1|p-cafe|2.0|1|sin azúcar");
}

}  // namespace
}  // namespace tarvo::pos
