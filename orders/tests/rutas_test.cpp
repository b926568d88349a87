// Routing categories and products to stations, the products' effective
// station, and whether any paper station is active.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orders/estaciones/estaciones.h"
#include "orders/tests/orders_entorno.h"

namespace tarvo::orders {
namespace {

using pruebas::Json;

// The base fixture seeds the stations, with est_cocina as the principal. The categories added here
// route to est_barra or, with '', to none; tests change routes through llamar() and read the
// result back from the database.
class Rutas : public pruebas::EntornoOrders {
 protected:
  void SetUp() override {
    EntornoOrders::SetUp();
    sql("INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda) VALUES "
        "('c1', 'Tragos', 'est_barra', 1), ('c2', 'Platos', '', 0), ('c3', 'Postres', 'est_barra', 1)");
  }

  // Gives the whole table as one string in id order, at first
  // "c1:est_barra:1,c2::0,c3:est_barra:1". A NULL station would make its entry NULL, and
  // GROUP_CONCAT would leave that category out, so '' and NULL don't look alike here.
  std::string categorias() {
    return texto(
        "SELECT GROUP_CONCAT(id || ':' || estacion_id || ':' || separa_comanda, ',') FROM "
        "(SELECT * FROM Categorias ORDER BY id)");
  }
};

// c1 and c3 both start with separa_comanda at 1 and lose their station, but only the single call
// resets the flag; the map call changes the station alone.
TEST_F(Rutas, DesrutearUnaQuitaSeparaComandaYElMapaNo) {
  ASSERT_TRUE(llamar("AsignarEstacionACategoria", Json::array({"c1", ""})));
  ASSERT_TRUE(llamar("AsignarEstacionesCategorias", Json::array({{{"c3", ""}, {"c2", "est_cocina"}}})));
  EXPECT_EQ(categorias(), "c1::0,c2:est_cocina:0,c3::1");

  // Neither side must exist; an unknown category is no error.
  ASSERT_TRUE(llamar("AsignarEstacionACategoria", Json::array({"c2", "est_inexistente"})));
  ASSERT_TRUE(llamar("AsignarEstacionACategoria", Json::array({"c9", "est_barra"})));
  EXPECT_EQ(categorias(), "c1::0,c2:est_inexistente:0,c3::1");

  ASSERT_TRUE(llamar("SetCategoriaSeparaComanda", Json::array({"c2", true})));
  ASSERT_TRUE(llamar("SetCategoriaSeparaComanda", Json::array({"c3", false})));
  EXPECT_EQ(categorias(), "c1::0,c2:est_inexistente:1,c3::0");
}

TEST_F(Rutas, ElMapaEsTodoONada) {
  // RAISE(ABORT) undoes only the failing statement, so finding c2 unchanged afterwards shows that
  // the whole map runs in one transaction.
  sql("CREATE TRIGGER t BEFORE UPDATE OF estacion_id ON Categorias WHEN NEW.id = 'c3' "
      "BEGIN SELECT RAISE(ABORT, 'c3 bloqueada'); END");
  // Applied in key order: c2 first, then c3 fails.
  auto r = llamar("AsignarEstacionesCategorias", Json::array({{{"c2", "est_cocina"}, {"c3", "est_cocina"}}}));
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().mensaje, testing::HasSubstr("c3 bloqueada"));
  EXPECT_EQ(categorias(), "c1:est_barra:1,c2::0,c3:est_barra:1");
}

TEST_F(Rutas, UnMapaQueNoEsDeTextosSeRechaza) {
  // A text, a list and an object with a number as value: the last is an object, yet gets the same
  // message because its values must be texts too.
  for (const Json& arg : {Json("c1"), Json::array({"c1"}), Json{{"c1", 3}}}) {
    SCOPED_TRACE(arg.dump());
    auto r = llamar("AsignarEstacionesCategorias", Json::array({arg}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje,
              "argumentos inválidos para AsignarEstacionesCategorias: el argumento 1 debe ser un objeto válido");
  }
  EXPECT_EQ(categorias(), "c1:est_barra:1,c2::0,c3:est_barra:1");
}

// The product's own station wins, then its category's, then the principal: p2 keeps est_cocina
// although c1 goes to est_barra, p1 takes est_barra from c1, and p4, with no category, falls to
// est_cocina. The inactive p5 is not listed.
TEST_F(Rutas, EstacionEfectivaDeCadaProducto) {
  sql("INSERT INTO Productos (id, nombre, precio_venta, categoria_id, estacion_id, activo) VALUES "
      "('p1', 'Mojito', 5, 'c1', '', 1), ('p2', 'Cuba Libre', 5, 'c1', 'est_cocina', 1), "
      "('p3', 'Arepa', 3, 'c2', NULL, 1), ('p4', 'Agua', 1, NULL, NULL, 1), ('p5', 'Viejo', 1, 'c1', '', 0)");
  ASSERT_TRUE(llamar("AsignarEstacionAProducto", Json::array({"p3", "est_parrilla"})));
  ASSERT_TRUE(llamar("AsignarEstacionAProducto", Json::array({"p2", ""})));
  ASSERT_TRUE(llamar("AsignarEstacionAProducto", Json::array({"p2", "est_cocina"})));

  // A blank filter means all categories. The list comes back by name, and NULL ids come out as "".
  auto todas = llamar("GetProductosParaEstaciones", Json::array({"  "}));
  ASSERT_TRUE(todas) << todas.error().mensaje;
  EXPECT_EQ(*todas, Json::parse(R"([
    {"id":"p4","nombre":"Agua","categoria_id":"","categoria_nombre":"Sin Categoría","estacion_id":"",
     "estacion_efectiva_id":"est_cocina"},
    {"id":"p3","nombre":"Arepa","categoria_id":"c2","categoria_nombre":"Platos","estacion_id":"est_parrilla",
     "estacion_efectiva_id":"est_parrilla"},
    {"id":"p2","nombre":"Cuba Libre","categoria_id":"c1","categoria_nombre":"Tragos","estacion_id":"est_cocina",
     "estacion_efectiva_id":"est_cocina"},
    {"id":"p1","nombre":"Mojito","categoria_id":"c1","categoria_nombre":"Tragos","estacion_id":"",
     "estacion_efectiva_id":"est_barra"}])"));

  auto deTragos = llamar("GetProductosParaEstaciones", Json::array({"c1"}));
  ASSERT_TRUE(deTragos);
  EXPECT_EQ(deTragos->size(), 2u);
  // Bound as given: an id with spaces is not trimmed into another.
  EXPECT_EQ(llamar("GetProductosParaEstaciones", Json::array({" c1"}))->size(), 0u);

  // Without a principal the fallback is empty.
  sql("UPDATE Estaciones_Impresion SET es_principal = 0");
  // The first product by name is Agua, which has no station or category of its own, so it shows
  // the fallback alone.
  EXPECT_EQ((*llamar("GetProductosParaEstaciones", Json::array({""})))[0]["estacion_efectiva_id"], "");
}

TEST_F(Rutas, HayEstacionesFisicasActivas) {
  // Each later row differs from the first in one column, so a wrong result points to that column.
  // tipo is a bd::Valor so that {} can store NULL, which does not count as paper even with a
  // printer named.
  struct Caso {
    const char* nombre;
    bd::Valor tipo;
    const char* impresora;
    int activa;
    bool esperado;
  };
  const Caso casos[] = {
      {"una impresora", "windows", "Cocina-80", 1, true},
      {"escpos", "escpos", "Cocina-80", 1, true},
      {"tipo pantalla", "pantalla", "Cocina-80", 1, false},
      {"texto PANTALLA:x", "windows", "PANTALLA:x", 1, false},
      {"impresora en blanco", "windows", "  ", 1, false},
      {"pausada", "windows", "Cocina-80", 0, false},
      {"tipo nulo", {}, "Cocina-80", 1, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The seeded stations must go as well, so that the single row below decides the answer.
    sql("DELETE FROM Estaciones_Impresion");
    sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, es_principal, activa) "
        "VALUES ('e', 'E', ?, ?, 1, ?)",
        {c.impresora, c.tipo, c.activa});
    EXPECT_EQ(tieneEstacionesFisicasActivas(app), c.esperado);
  }
  // With no database behind the app the answer is false, not a failure.
  App sinBase{nullptr, nullptr};
  EXPECT_FALSE(tieneEstacionesFisicasActivas(sinBase));
}

}  // namespace
}  // namespace tarvo::orders
