// One line of a stored order cancelled at the till, and the order's note.
#include <gtest/gtest.h>

#include <regex>

#include "orders/cancelaciones/cancelar_item.h"
#include "orders/notas/nota_pedido.h"
#include "orders/tests/cuentas_entorno.h"
#include "platform/texto.h"

namespace tarvo::pruebas {
namespace {

// The defaults make a line of one unit at 10 with no discount, so a case names just the fields it
// varies.
struct LineaPedido {
  std::string id, producto, nombre;
  double cantidad = 1, precio = 10, descuento = 0;
};

// Arguments of one cancellation, filled by designated initializers. What a case leaves out stays
// at order c1, quantity 1 and blank texts, so a blank motivo or usuario reaches the operation as
// an empty string.
struct Pedido {
  std::string id = "c1";
  std::string detalle, producto, nombre;
  double cantidad = 1;
  std::string motivo, usuario;
};

class CancelarItem : public EntornoCuentas {
 protected:
  void SetUp() override {
    EntornoCuentas::SetUp();
    sql("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero')");
    // The stored total of 999 matches no set of lines used below. A total that was worked out
    // again therefore shows up as a different number, and one still at 999 proves that nothing
    // wrote it.
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('c1', 'cajero-1', 999, 'mesa', 'abierto')");
  }

  // The lines hang from order c1, so SetUp must have stored that order first. Ids are given by the
  // case and repeat between cases, which is why the looping tests empty the table before calling
  // this.
  void lineasGuardadas(const std::vector<LineaPedido>& ls) {
    for (const auto& l : ls)
      sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
          "descuento) VALUES (?, 'c1', ?, ?, ?, ?, ?)",
          {l.id, l.producto, l.nombre, l.cantidad, l.precio, l.descuento});
  }

  Resultado<void> cancelar(const Pedido& p) {
    auto r = orders::CancelarItemComanda(app, p.id, p.detalle, p.producto, p.nombre, p.cantidad, p.motivo, p.usuario);
    // Background work has to end before the caller looks at events, messages or rows; without this
    // wait a check that nothing was sent could pass too early. It runs after refused calls as
    // well.
    EXPECT_TRUE(tareasTerminadas());
    return r;
  }

  std::string detalleAuditoria() {
    return texto("SELECT detalle FROM Auditoria_Local WHERE accion = 'Cancelacion Producto POS'");
  }

  // Quantity and discount of a line, "-" when gone.
  std::string estadoLinea(const std::string& id) {
    // The callback overwrites the dash when a row arrives, so a deleted line keeps it. Whole
    // numbers are written without decimals: quantity 3 and discount 1.5 read "3 / 1.5".
    std::string v = "-";
    (void)app.db()->consultarFila("SELECT cantidad, descuento FROM Detalles_Pedido WHERE id = ?", {id},
                                  [&](const bd::Fila& f) { v = fmt::format("{} / {}", f.real(0), f.real(1)); });
    return v;
  }
};

// A requested 0 counts as one unit, so 3 becomes 2. Asking for the stored amount or more deletes
// the line, so 5 out of 3 leaves no negative quantity. A partial cancellation keeps the discount
// in proportion: 2 of 5 units go, 3 stay, and 2.5 * 3 / 5 gives 1.5.
TEST_F(CancelarItem, LaCantidadPedidaReduceOBorraLaLinea) {
  struct Caso {
    double guardada, descuento, pedida;
    std::string queda;
  };
  const std::vector<Caso> casos = {
      {3, 0, 0, "2 / 0"}, {3, 0, 3, "-"}, {3, 0, 5, "-"}, {5, 2.5, 2, "3 / 1.5"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pedida);
    sql("DELETE FROM Detalles_Pedido");
    lineasGuardadas({{"l1", "A", "Arepa", c.guardada, 10, c.descuento}});
    ASSERT_TRUE(cancelar({.detalle = "l1", .cantidad = c.pedida}).has_value());
    EXPECT_EQ(estadoLinea("l1"), c.queda);
  }
}

TEST_F(CancelarItem, LaBusquedaEnCuatroPasos) {
  // The row whose line has product PROMO-9 depends on this setting: its stored name, "Oferta",
  // shares nothing with the requested "Especial 2X1 Hoy".
  sql("UPDATE Configuracion_Local SET promo_2x1_producto_id = 'PROMO-9' WHERE id = 1");
  struct Caso {
    std::vector<LineaPedido> guardadas;
    Pedido pedido;
    std::string encontrada;  // "" when none is
  };
  // The rows go from the strongest match to the weakest. A line id beats a product id that points
  // at another line, then comes the product id, then the name without regard to case, outer blanks
  // or a bracketed ending, then the promotion. The "50%" and "5_0" rows keep SQL wildcards
  // literal: read as LIKE patterns they would match "500 ml Jugo" and "5x0 Jugo" and cancel the
  // wrong line.
  const std::vector<Caso> casos = {
      {{{"x", "B", "Jugo"}, {"l1", "A", "Arepa"}}, {.detalle = "l1", .producto = "B"}, "l1"},
      {{{"x", "B", "Jugo"}, {"l1", "A", "Arepa"}}, {.producto = "A"}, "l1"},
      {{{"l1", "P", "Pizza Margarita"}}, {.nombre = "  PIZZA margarita  "}, "l1"},
      {{{"l1", "P", "Pizza Margarita"}}, {.nombre = "pizza margarita (grande)"}, "l1"},
      {{{"l1", "J", "500 ml Jugo"}}, {.nombre = "50% (grande)"}, ""},
      {{{"l1", "J", "5x0 Jugo"}}, {.nombre = "5_0 (grande)"}, ""},
      {{{"x", "B", "Jugo"}, {"l1", "PC", "Promo Cócteles 2x1 (Mojito + Daiquiri)"}}, {.nombre = "CÓCTEL mojito"}, "l1"},
      {{{"x", "B", "Jugo"}, {"l1", "PROMO-9", "Oferta"}}, {.nombre = "Especial 2X1 Hoy"}, "l1"},
      {{{"l1", "B", "Jugo"}}, {.producto = "Z", .nombre = "Nada"}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pedido.nombre + "|" + c.pedido.producto);
    sql("DELETE FROM Detalles_Pedido");
    lineasGuardadas(c.guardadas);
    auto r = cancelar(c.pedido);
    if (c.encontrada.empty()) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, "línea no encontrada: " + recortar(c.pedido.nombre));
    } else {
      ASSERT_TRUE(r.has_value());
    }
    // Both directions are checked: the line found must be gone and its neighbours must remain.
    // With an empty expected id the comparison is false for every stored line, so none may
    // disappear.
    for (const auto& l : c.guardadas) EXPECT_EQ(estadoLinea(l.id) == "-", l.id == c.encontrada) << l.id;
  }
}

TEST_F(CancelarItem, SinPedidoOSinLineaNoEscribeNada) {
  lineasGuardadas({{"l1", "A", "Arepa", 2, 10, 1}, {"l2", "B", "Jugo", 1, 5, 9}});
  // Read after the lines are stored and before any cancellation, so the later comparison covers
  // the refused calls alone.
  const std::string total = columna("c1", "total");
  struct Caso {
    Pedido pedido;
    std::string error;
  } casos[] = {
      {{.producto = "Z", .nombre = "Nada", .motivo = "Se fue", .usuario = "Luisa"}, "línea no encontrada: Nada"},
      {{.id = "nadie", .producto = "A", .nombre = "Arepa"}, "pedido no encontrado: nadie"},
  };
  for (const auto& c : casos) {
    auto r = cancelar(c.pedido);
    ASSERT_FALSE(r.has_value()) << c.error;
    EXPECT_EQ(r.error().mensaje, c.error);
  }
  // Both refusals ran against the same data, so these checks cover them together: total, line,
  // audit, table event and live messages are as they were before.
  EXPECT_EQ(columna("c1", "total"), total);
  EXPECT_EQ(estadoLinea("l1"), "2 / 1");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 0);
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
  EXPECT_TRUE(vivos.empty());
}

// Blank user and reason become "Cajero" and "Cancelado por el usuario", and the padded order id is
// written trimmed. Cancelling 2.5 of 4 is reported as "2x", the fraction dropped, while the stored
// line keeps it: 1.5 units at 10 make the total 15.0.
TEST_F(CancelarItem, LaAuditoriaLlevaElTextoExactoYLaHoraDeLaMaquina) {
  lineasGuardadas({{"l1", "A", "Arepa", 4}});
  ASSERT_TRUE(cancelar({.id = "  c1 ", .detalle = "l1", .cantidad = 2.5}).has_value());
  EXPECT_EQ(detalleAuditoria(), "Cancelación de Producto en Caja\nPedido: c1\nUsuario: Cajero\n"
                                "Motivo: Cancelado por el usuario\nArtículo: 2x Arepa");
  // In SQL, joining with NULL yields NULL, so getting "Cajero|" shows that the approver is stored
  // as an empty text.
  EXPECT_EQ(texto("SELECT usuario_id || '|' || gerente_aprobador_id FROM Auditoria_Local"), "Cajero|");
  const std::string fecha = texto("SELECT fecha FROM Auditoria_Local");
  EXPECT_TRUE(std::regex_match(fecha, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))"))) << fecha;
  EXPECT_EQ(columna("c1", "total"), "15.0");
  // It prints nothing: the page prints the ticket.
  EXPECT_TRUE(cancelaciones.empty());
}

// Each trigger blocks one branch: asking for 3 of 3 deletes the line, asking for 1 updates it.
// Whichever statement aborts, the database's message reaches the caller and neither total, audit
// row nor notification survives.
TEST_F(CancelarItem, UnFalloAlBorrarOReducirDeshaceTodo) {
  lineasGuardadas({{"l1", "A", "Arepa", 3}});
  sql("CREATE TRIGGER sin_borrar BEFORE DELETE ON Detalles_Pedido BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
  sql("CREATE TRIGGER sin_cambiar BEFORE UPDATE ON Detalles_Pedido BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
  for (double q : {3.0, 1.0}) {
    SCOPED_TRACE(q);
    auto r = cancelar({.detalle = "l1", .cantidad = q});
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().mensaje.find("bloqueado"), std::string::npos);
  }
  EXPECT_EQ(estadoLinea("l1"), "3 / 0");
  EXPECT_EQ(columna("c1", "total"), "999.0");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 0);
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
  EXPECT_TRUE(vivos.empty());
}

TEST_F(CancelarItem, UnPedidoEnBlancoSeRechaza) {
  // The bridge takes the arguments by position, in the order of the direct call: order, line,
  // product, name, quantity, reason, user. An order id of blanks counts as missing although the
  // product is given.
  auto r = llamar("CancelarItemComanda", puente::Json::array({"   ", "", "A", "Arepa", 1, "", ""}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "pedido_id requerido");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 0);
}

class NotaPedido : public EntornoCuentas {};

TEST_F(NotaPedido, GuardaLaNotaYEncolaSoloLasNotas) {
  sql("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero')");
  sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('a&b', 'cajero-1', 1, 'mesa', 'abierto')");
  auto r = llamar("GuardarNotaPedido", puente::Json::array({"a&b", "sin \"cebolla\""}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(columna("a&b", "nota"), "sin \"cebolla\"");
  // The id sits in a query filter, so its ampersand must become %26 or it would split the query.
  // The payload carries the note alone, under the key "notas" while the local column is "nota",
  // with its quotes escaped as JSON.
  EXPECT_EQ(texto("SELECT entidad || '|' || operacion || '|' || payload_json FROM Sync_Outbox"),
            R"(ventas_facturas?id_pos=eq.a%26b|UPDATE|{"notas":"sin \"cebolla\""})");
}

TEST_F(NotaPedido, UnIdEnBlancoNoEncolaNada) {
  auto r = orders::GuardarNotaPedido(app, "  ", "nota");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "pedido_id requerido");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
}

}  // namespace
}  // namespace tarvo::pruebas
