// This till's history: which sales are finished, the company-date filter,
// the rows' rates and methods; the local read of an order's lines; the
// rates of local tipped sales.
#include <gtest/gtest.h>

#include "pos/historial/tasas_propinas.h"
#include "pos/registros/lineas_pedido.h"
#include "pos/tests/historial_entorno.h"

namespace tarvo::pos {
namespace {

using pruebas::VentaPrueba;

class HistorialLocal : public pruebas::EntornoHistorial {};

TEST_F(HistorialLocal, FiltroPorFechaDeLaEmpresa) {
  struct Caso {
    const char* fecha;
    const char* zona;
    const char* desde;
    const char* hasta;
    bool listada;
  };
  // Dates are compared in the company's zone. 02:45Z on the 16th is 22:45 on the 15th in Caracas
  // (UTC-4), and 20:00Z on the 9th is 01:30 on the 10th in Kolkata (UTC+5:30). A stamp that cannot
  // be read keeps its sale in the list, and leaving either bound empty turns the filter off: the
  // January sale appears in both such cases.
  const Caso casos[] = {
      {"2026-04-16T02:45:00Z", "America/Caracas", "2026-04-15", "2026-04-15", true},
      {"2026-04-16T02:45:00Z", "America/Caracas", "2026-04-16", "2026-04-16", false},
      {"2026-04-10T01:30:00Z", "America/Caracas", "2026-04-09", "2026-04-09", true},
      {"2026-04-10T01:30:00Z", "America/Caracas", "2026-04-10", "2026-04-10", false},
      {"2026-04-09T20:00:00Z", "Asia/Kolkata", "2026-04-10", "2026-04-10", true},
      {"2026-04-09T20:00:00Z", "Asia/Kolkata", "2026-04-09", "2026-04-09", false},
      {"ayer", "America/Caracas", "2026-04-10", "2026-04-10", true},
      {"2026-01-01T10:00:00Z", "America/Caracas", "2026-04-10", "", true},
      {"2026-01-01T10:00:00Z", "Asia/Kolkata", "", "2026-04-10", true},
  };
  for (const auto& c : casos) {
    // Every case stores the sale under the same id, so the previous one has to go first.
    sql("DELETE FROM Pedidos");
    ajuste("zona_horaria", c.zona);
    venta({.id = "v1", .fecha_cierre = c.fecha});
    auto r = historial("ObtenerHistorialVentas", {c.desde, c.hasta});
    ASSERT_TRUE(r) << r.error().mensaje;
    EXPECT_EQ(r->size(), c.listada ? 1u : 0u) << c.fecha << " " << c.zona << " " << c.desde << ".." << c.hasta;
  }
  // One badly written bound is enough for an error, even when the other is valid; it is not
  // treated as an empty bound.
  auto r = historial("ObtenerHistorialVentas", {"10/04/2026", "2026-04-10"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "fecha inválida: se espera AAAA-MM-DD");
}

// The day comes from the close stamp, else from the creation stamp, and a
// stamp late in the local day may already carry the next date.
TEST_F(HistorialLocal, FiltroPorFechaLeeLaMarcaQueCorresponde) {
  struct Caso {
    const char* creacion;
    std::optional<std::string> cierre;
    const char* zona;
    const char* dia;
    bool listada;
  };
  // An empty or NULL close falls back to the creation stamp, but a close on the 12th hides a sale
  // created on the 10th. The edges are worked in Caracas time: 03:59:59Z on the 11th is 23:59:59
  // on the 10th, 03:00Z on the 9th is 23:00 on the 8th, and 04:00Z on the 10th is exactly
  // midnight, so that sale is not on the 8th.
  const Caso casos[] = {
      {"2026-04-10T12:00:00-04:00", "", "America/Caracas", "2026-04-10", true},
      {"2026-04-09T20:00:00Z", std::nullopt, "Asia/Kolkata", "2026-04-10", true},
      {"2026-04-10T12:00:00-04:00", "2026-04-12T10:00:00-04:00", "America/Caracas", "2026-04-10", false},
      {"2026-03-01T12:00:00-04:00", "2026-04-10T12:00:00-04:00", "America/Caracas", "2026-04-10", true},
      {"ayer", "", "America/Caracas", "2026-04-10", true},
      {"2026-04-10T12:00:00-04:00", "2026-04-11T03:59:59Z", "America/Caracas", "2026-04-10", true},
      {"2026-04-09T03:00:00Z", "", "America/Caracas", "2026-04-08", true},
      {"2026-04-10T04:00:00Z", "", "America/Caracas", "2026-04-08", false},
  };
  for (const auto& c : casos) {
    sql("DELETE FROM Pedidos");
    ajuste("zona_horaria", c.zona);
    venta({.id = "v1"});
    // venta() writes one date into both stamps and cannot store NULL, so they are set apart here.
    // No WHERE is needed because the table holds a single sale.
    sql("UPDATE Pedidos SET fecha_creacion = ?, fecha_cierre = ?",
        {c.creacion, c.cierre ? bd::Valor(*c.cierre) : bd::Valor()});
    auto r = historial("ObtenerHistorialVentas", {c.dia, c.dia});
    ASSERT_TRUE(r) << r.error().mensaje;
    EXPECT_EQ(r->size(), c.listada ? 1u : 0u) << c.creacion << " / " << c.cierre.value_or("NULL") << " " << c.dia;
  }
}

TEST_F(HistorialLocal, FilasVentasTerminadasTasaYMetodos) {
  // Of the two orders still "abierto", only the one marked PAGADA_EN_MESA counts as finished. The
  // cancelled sale is listed too, with estado_activo false.
  venta({.id = "abierta", .estado = "abierto"});
  venta({.id = "en-mesa", .fecha_cierre = "2026-04-10T13:00:00-04:00", .estado = "abierto", .tasa = std::nullopt,
         .estado_mesa = "PAGADA_EN_MESA"});
  venta({.id = "anulada", .fecha_cierre = "2026-04-10T14:00:00-04:00", .estado = "anulado", .tasa = 0.5});
  sql("PRAGMA foreign_keys = OFF");  // a cashier since removed
  venta({.id = "pagada", .fecha_cierre = "2026-04-10T15:00:00Z", .tasa = 36.5, .nombre = "Ana",
         .usuario = "borrado"});
  // A repeated method and a blank one: the row must show each method once and leave the blank out.
  pago("pagada", "Efectivo USD");
  pago("pagada", "Pago Móvil");
  pago("pagada", "Efectivo USD");
  pago("pagada", "");

  auto r = historial("ObtenerHistorialVentas", {"", ""});
  ASSERT_TRUE(r) << r.error().mensaje;
  // The order does not follow the real instants: pagada closed at 15:00Z, which is 11:00 in
  // Caracas, before the other two, yet comes first. It agrees with the stored stamps compared as
  // text, descending.
  EXPECT_EQ(ids(*r), (std::vector<std::string>{"pagada", "anulada", "en-mesa"}));
  const auto& pagada = (*r)[0];
  // The stamp is rewritten in the company's zone: 15:00Z becomes 11:00-04:00.
  EXPECT_EQ(pagada["fecha_creacion"], "2026-04-10T11:00:00-04:00");
  EXPECT_EQ(pagada["tasa_bcv"], 36.5);
  EXPECT_EQ(pagada["metodos_pago"], puente::Json({"Efectivo USD", "Pago Móvil"}));
  // The sale names a user that has no row, so it must stay in the list with a placeholder cashier
  // and not be lost.
  EXPECT_EQ(pagada["cajero_nombre"], "Desconocido");
  EXPECT_EQ(pagada["nombre_eventual"], "Ana");
  EXPECT_EQ(pagada["estado_activo"], true);
  // A stored rate of 1 or less takes the settings' 39 + 1.
  EXPECT_EQ((*r)[1]["tasa_bcv"], 40.0);
  EXPECT_EQ((*r)[1]["estado_activo"], false);
  // A NULL rate takes the same path as a rate of 1 or less: 39 + 1 = 40.
  EXPECT_EQ((*r)[2]["tasa_bcv"], 40.0);
  EXPECT_EQ((*r)[2]["cajero_nombre"], "Marta");
  EXPECT_EQ((*r)[2]["metodos_pago"], puente::Json::array());

  // The settings now add up to 0.5, which is not above 1 and cannot serve as a replacement. The
  // sale with 0.5 then keeps showing 0.5, and the one with no rate gets 1.
  ajuste("tasa_bcv_nube", 0.5);
  ajuste("puntos_ajuste", 0.0);
  r = historial("ObtenerHistorialVentas", {"", ""});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1]["tasa_bcv"], 0.5);
  EXPECT_EQ((*r)[2]["tasa_bcv"], 1.0);

  sql("DELETE FROM Pedidos");
  r = historial("ObtenerHistorialVentas", {"2026-04-01", "2026-04-30"});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_array() && r->empty());
}

TEST_F(HistorialLocal, LineasDelPedidoNombreYPrefijo) {
  // The three ids test prefix matching: a full UUID to be found by its first eight characters, and
  // "a_c", which as an SQL pattern would also match "abc".
  venta({.id = "a1b2c3d4-0000-4000-8000-000000000001"});
  venta({.id = "a_c"});
  venta({.id = "abc"});
  // A line's product can be found by id, by id_pos (POS9) or by barcode (7591). An unknown code
  // such as zz is shown as the name itself. The blanks around the catalogue's Café are trimmed as
  // well.
  sql("INSERT INTO Productos (id, id_pos, nombre, codigo_barras, precio_venta) VALUES "
      "('p-cat', '', ' Café ', '', 2), ('p-pos', 'POS9', 'Té', '', 1), ('p-bar', '', 'Jugo', '7591', 3)");
  struct Linea {
    const char* producto;
    const char* guardado;  // nullptr: stored as NULL
    const char* nombre;
  };
  // A stored name loses its spaces only (a tab stays), and one that is
  // blank or NULL takes the catalogue's.
  const Linea lineas[] = {
      {"p-cat", " Marquesa ", "Marquesa"}, {"p-cat", "", "Café"}, {"POS9", "", "Té"},
      {"7591", "  ", "Jugo"},              {"zz", "", "zz"},      {"p-cat", nullptr, "Café"},
      {"p-cat", "\tTé \n ", "\tTé \n"},    {"p-cat", "\t", "\t"},
  };
  int n = 0;
  for (const auto& l : lineas)
    sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
        "impreso_cocina, notas) VALUES (?, 'a1b2c3d4-0000-4000-8000-000000000001', ?, ?, 2, 1.5, ?, ?)",
        {"d" + std::to_string(n), l.producto, l.guardado ? bd::Valor(l.guardado) : bd::Valor(), n == 0 ? 3 : 0,
         n == 0 ? bd::Valor("sin azúcar") : bd::Valor()}),
        ++n;
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, cantidad, precio_unitario, descuento, impreso_cocina) "
      "VALUES ('x1', 'abc', 'zz', 1, 1, NULL, NULL)");

  // The lookup trims the blanks, ignores case and accepts the start of an id, so this reaches the
  // order that begins with a1b2c3d4.
  auto todas = leerLineasPedidoLocal(app, " A1B2C3D4 ");
  ASSERT_EQ(todas.size(), std::size(lineas));
  for (std::size_t i = 0; i < todas.size(); ++i) EXPECT_EQ(todas[i].nombre, lineas[i].nombre) << i;
  // One column gives two values: impreso_cocina holds the round number, 3 here, and any round
  // above zero reads as printed.
  EXPECT_EQ(todas[0].ronda, 3);
  EXPECT_TRUE(todas[0].impreso_cocina);
  EXPECT_EQ(todas[0].comentario, "sin azúcar");
  EXPECT_FALSE(todas[1].impreso_cocina);
  EXPECT_EQ(todas[1].comentario, "");
  EXPECT_EQ(todas[1].ronda, 0);

  // Wildcards in the id are literal: "a_c" has no line, and "%" names none.
  EXPECT_TRUE(leerLineasPedidoLocal(app, "a_c").empty());
  EXPECT_TRUE(leerLineasPedidoLocal(app, "%").empty());
  // An empty text is a prefix of every id, so it has to be refused explicitly or it would bring
  // lines of unrelated orders.
  EXPECT_TRUE(leerLineasPedidoLocal(app, "").empty());
  EXPECT_EQ(leerLineasPedidoLocal(app, "ab").size(), 1u);
  // NULLs read as nothing: no discount, no round, no comment.
  const auto nulos = leerLineasPedidoLocal(app, "abc");
  ASSERT_EQ(nulos.size(), 1u);
  EXPECT_EQ(nulos[0].descuento, 0);
  EXPECT_EQ(nulos[0].ronda, 0);
  EXPECT_FALSE(nulos[0].impreso_cocina);
  EXPECT_EQ(nulos[0].comentario, "");
  EXPECT_EQ(nulos[0].nombre, "zz");
}

TEST_F(HistorialLocal, TasasDeVentasConPropina) {
  venta({.id = "t1", .tasa = 40.8, .propina = 2});
  venta({.id = "t2", .tasa = std::nullopt, .propina = 1});
  venta({.id = "t3", .tasa = 41, .propina = 0});
  venta({.id = "t4", .tasa = 42, .propina = 1, .usuario = "sistema"});
  auto t = cargarTasasYIDsLocalesPropinas(app);
  // t2 has a tip but no rate, so it appears among the ids and not among the rates. t3 has no tip
  // and t4 belongs to the user "sistema"; both are left out of the two results.
  EXPECT_EQ(t.tasas, (std::map<std::string, double>{{"t1", 40.8}}));
  EXPECT_EQ(t.ids, (std::set<std::string>{"t1", "t2"}));
}

}  // namespace
}  // namespace tarvo::pos
