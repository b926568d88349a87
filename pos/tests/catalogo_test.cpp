// The catalogue and price lists as the sale counter loads them, and the
// product save with its outbox row.
#include <gtest/gtest.h>

#include "pos/catalogo/catalogo.h"
#include "pos/catalogo/guardar_producto.h"
#include "pos/catalogo/listas_precios.h"
#include "pos/tests/pos_entorno.h"

namespace tarvo::pos {
namespace {

using Json = puente::Json;

// Products are seeded straight by SQL, then read back either as JSON through llamar or as
// ProductoPOS structs from ObtenerCatalogo, so a test can check the wire form or the typed values.
class Catalogo : public pruebas::EntornoPos {
 protected:
  // Every product starts at price 5 with only id, name, price and active flag given; a test that
  // needs other columns sets them afterwards with an UPDATE.
  void producto(const std::string& id, const std::string& nombre, bool activo = true) {
    sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES (?, ?, 5, ?)", {id, nombre, activo});
  }
  // The product as the bridge sends it.
  Json productoJson(const std::string& id) {
    auto r = llamar("ObtenerCatalogo");
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    // There is no call for a single product, so the whole catalogue is read and searched. An id
    // that is not listed gives a null Json, which callers can tell from a product with
    // is_object().
    for (const auto& p : *r)
      if (p["producto_id"] == id) return p;
    return nullptr;
  }
};

TEST_F(Catalogo, PreciosPorListaYMinimosSoloDesdeDos) {
  struct Caso {
    const char* nombre;
    std::optional<double> precio;  // no row when absent
    std::optional<double> minimo;
    Json listas;   // null: key absent
    Json minimos;  // null: key absent
  };
  // A minimum quantity only counts from 2 up. 1.99 is not rounded up, so its price is sent without
  // a minimum, while 2 gives both keys. In the last case no price row exists, and neither key may
  // appear.
  const Caso casos[] = {
      {"mínimo NULL", 7.5, std::nullopt, Json{{"L", 7.5}}, nullptr},
      {"mínimo 1", 7.5, 1.0, Json{{"L", 7.5}}, nullptr},
      {"mínimo 1.99", 7.5, 1.99, Json{{"L", 7.5}}, nullptr},
      {"mínimo 2", 7.5, 2.0, Json{{"L", 7.5}}, Json{{"L", 2}}},
      {"sin fila", std::nullopt, std::nullopt, nullptr, nullptr},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The rows of earlier cases stay in the database, so each case gets its own id (p1, p2, ...)
    // and looks only at that product.
    const std::string id = "p" + std::to_string(++n);
    producto(id, c.nombre);
    if (c.precio)
      sql("INSERT INTO Productos_Precios (id, producto_id, lista_precio_id, precio, cantidad_minima) "
          "VALUES (?, ?, 'L', ?, ?)",
          {"pp" + id, id, *c.precio, c.minimo});
    Json p = productoJson(id);
    // A null here means the product was not in the catalogue at all, and the key checks below
    // would then say nothing about prices.
    ASSERT_TRUE(p.is_object());
    // What is checked is that the key is absent; a key holding null or an empty object would fail.
    EXPECT_EQ(p.contains("precios_listas"), !c.listas.is_null());
    EXPECT_EQ(p.contains("precios_minimos"), !c.minimos.is_null());
    // Indexing a non-const Json with a missing key adds it as null, so the value is read only
    // where the key is expected.
    if (!c.listas.is_null()) {
      EXPECT_EQ(p["precios_listas"], c.listas);
    }
    if (!c.minimos.is_null()) {
      EXPECT_EQ(p["precios_minimos"], c.minimos);
    }
  }
}

TEST_F(Catalogo, NotasDePreparacionNuncaNull) {
  struct Caso {
    const char* nombre;
    std::optional<std::string> guardado;
    Json notas;
  };
  // Only a JSON array made up entirely of strings comes through. Loose text, JSON null and SQL
  // NULL all give an empty array, and one number among the strings drops the whole list: ["a", 3]
  // gives [], not ["a"].
  const Caso casos[] = {
      {"lista JSON", R"(["Sin cebolla","Bien cocido"])", Json{"Sin cebolla", "Bien cocido"}},
      {"texto suelto", "Sin cebolla", Json::array()},
      {"null JSON", "null", Json::array()},
      {"NULL", std::nullopt, Json::array()},
      {"lista con un número", R"(["a", 3])", Json::array()},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = "n" + std::to_string(++n);
    producto(id, c.nombre);
    // An empty optional is stored as SQL NULL, while the "null JSON" case stores the four-letter
    // text null; the two reach the reader by different ways and must end the same.
    sql("UPDATE Productos SET notas_preparacion = ? WHERE id = ?", {c.guardado, id});
    EXPECT_EQ(productoJson(id)["notas_preparacion"], c.notas);
  }
}

TEST_F(Catalogo, LeeLosActivosEnElOrdenGuardadoConSusValores) {
  // "z" goes in first and must come out first. Sorting by id or by name would put "a", Arepa,
  // ahead of it, so this order tells stored order from both.
  producto("z", "Zumo");
  producto("a", "Arepa");
  producto("off", "Oculto", false);
  sql("UPDATE Productos SET codigo_barras = '759', precio_modificable = 1, aplica_listas_precios = 0, "
      "grupo_similar = 'jugos', precio_venta = 20 WHERE id = 'z'");
  auto r = ObtenerCatalogo(app);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].producto_id, "z");
  EXPECT_EQ((*r)[1].producto_id, "a");
  // The whole struct is compared, so a value put in the wrong field also fails. The price is the
  // 20 of the UPDATE, not the 5 of the insert.
  EXPECT_EQ((*r)[0], (ProductoPOS{"z", "Zumo", "759", 20, true, false, {}, std::nullopt, "jugos", {}, {}}));
  // No barcode was ever set for this product, and it reads as an empty string.
  EXPECT_EQ((*r)[1].codigo_barras, "");
  // The terminal keeps no stock: the page is told none, never a 0 that reads as sold out.
  EXPECT_TRUE(productoJson("a")["stock"].is_null());
  EXPECT_TRUE((*r)[1].aplica_listas_precios);
}

// The answer the bridge sends is written row by row; it must be the text the
// list of products gave as a document, byte for byte.
TEST_F(Catalogo, ElTextoDeLaRespuestaEsElDelDocumento) {
  // Runs both readers on the current state of the database. They must agree on success or failure,
  // then on the text or the error message. An ASSERT inside the lambda leaves only the lambda, so
  // the later comparisons still run.
  auto comparar = [&] {
    auto lista = ObtenerCatalogo(app);
    auto texto = ObtenerCatalogoTexto(app);
    ASSERT_EQ(lista.has_value(), texto.has_value());
    if (!lista) {
      EXPECT_EQ(texto.error().mensaje, lista.error().mensaje);
      return;
    }
    // Compact output with non-ASCII left as it is. The replace handler is needed for product "b":
    // its \xff byte is not valid UTF-8, and dump's default strict handler would throw instead of
    // writing a replacement character.
    EXPECT_EQ(texto->texto, Json(*lista).dump(-1, ' ', false, Json::error_handler_t::replace));
  };
  comparar();  // empty
  // Quotes and backslashes must be escaped in JSON, while the slash stays as written.
  producto("a", "Arepa \"rellena\" \\ 1/2");
  producto("b", std::string("mal \xff UTF-8 y control \x01\n"));
  producto("c", "Ñame 🍠", false);
  producto("d", "Sin precios");
  // The four products cover what a hand-written row can get wrong: a fraction such as 0.1, a price
  // large enough for exponent form, a price given as text, notes that are not JSON, and a NULL
  // flag.
  sql("UPDATE Productos SET precio_venta = 0.1, codigo_barras = '759', notas_preparacion = '[\"Sin sal\",\"Tibio\"]', "
      "precio_modificable = 1, aplica_listas_precios = 0, grupo_similar = 'g' WHERE id = 'a'");
  sql("UPDATE Productos SET precio_venta = 1e21, notas_preparacion = 'texto', aplica_listas_precios = NULL WHERE id = 'b'");
  sql("UPDATE Productos SET precio_venta = '12.50' WHERE id = 'd'");
  // Product "a" has several lists, with and without a minimum and one with a non-ASCII key. Row 4
  // belongs to the inactive "c" and row 5 to "zz", which is not a product, so prices with no
  // listed product are covered too.
  sql("INSERT INTO Productos_Precios (id, producto_id, lista_precio_id, precio, cantidad_minima) VALUES "
      "('1', 'a', 'mayor', 4.25, 6), ('2', 'a', 'detal', 5, NULL), ('3', 'b', 'mayor', -0.0, 1), "
      "('4', 'c', 'mayor', 3, 3), ('5', 'zz', 'mayor', 1, 2), ('6', 'a', 'Ñ', 7, 2)");
  comparar();
  sql("UPDATE Productos SET activo = 0");
  comparar();  // the rescue: every product again
  sql("DROP TABLE Productos");
  comparar();  // the same error
}

TEST_F(Catalogo, SiTodosEstanInactivosLosReactivaYLoDiceEnElRegistro) {
  EXPECT_TRUE(ObtenerCatalogo(app)->empty());  // no products: nothing to rescue
  producto("a", "Arepa", false);
  producto("b", "Baguette", false);
  // The capture must start before the call that logs and be read right after it; GetCapturedStderr
  // also ends it.
  testing::internal::CaptureStderr();
  auto r = ObtenerCatalogo(app);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 2u);
  EXPECT_NE(log.find("[Catálogo] Rescate anti-caídas: 2 productos locales reactivados automáticamente"),
            std::string::npos)
      << log;
  // The rescue is stored: both rows are active in the table, not just in the returned list.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Productos WHERE activo = 1"), 2);
  // One active product is enough: the inactive one stays inactive.
  sql("UPDATE Productos SET activo = 0 WHERE id = 'b'");
  EXPECT_EQ(ObtenerCatalogo(app)->size(), 1u);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Productos WHERE activo = 0"), 1);
}

TEST_F(Catalogo, SinTablaDePreciosElCatalogoSigueYSinProductosEsError) {
  producto("a", "Arepa");
  // Prices are optional to the catalogue: without their table the product is still listed.
  // Products are not, and without that table the read fails.
  sql("DROP TABLE Productos_Precios");
  auto r = ObtenerCatalogo(app);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 1u);
  sql("DROP TABLE Productos");
  EXPECT_FALSE(ObtenerCatalogo(app).has_value());
}

TEST_F(Catalogo, ListasActivasPorNombreConMinimoSoloDesdeDos) {
  // "Detal" has NULL type, percentage and currency, which read as MANUAL, 0 and USD. "Vieja" is
  // inactive and left out. The minimums 1 and 1.5 are below 2 and read as null; only the 2 of
  // "Mayor" is kept.
  sql("INSERT INTO Listas_Precios (id, nombre, tipo_calculo, porcentaje_modificador, moneda, estado_activo, "
      "cantidad_minima) VALUES "
      "('l1', 'Mayor', 'PORCENTAJE_DESCUENTO', 10, 'USD', 1, 2), "
      "('l2', 'Detal', NULL, NULL, NULL, 1, 1), "
      "('l3', 'Vieja', 'MANUAL', 0, 'USD', 0, NULL), "
      "('l4', 'Caja', 'MANUAL', 0, 'VES', 1, 1.5)");
  auto r = llamar("ObtenerListasPrecios");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // The order is by name (Caja, Detal, Mayor), not by id or insertion. Unlike a product's
  // precios_minimos, a minimum that does not count is sent here as null and the key stays.
  EXPECT_EQ(*r, Json::parse(R"([
    {"id":"l4","nombre":"Caja","tipo_calculo":"MANUAL","porcentaje_modificador":0,"moneda":"VES",
     "estado_activo":true,"cantidad_minima":null},
    {"id":"l2","nombre":"Detal","tipo_calculo":"MANUAL","porcentaje_modificador":0,"moneda":"USD",
     "estado_activo":true,"cantidad_minima":null},
    {"id":"l1","nombre":"Mayor","tipo_calculo":"PORCENTAJE_DESCUENTO","porcentaje_modificador":10,"moneda":"USD",
     "estado_activo":true,"cantidad_minima":2}])"));
  sql("DELETE FROM Listas_Precios");
  // With no lists the answer is an empty array, not null.
  EXPECT_EQ(*llamar("ObtenerListasPrecios"), Json::array());
}

class GuardarProducto : public pruebas::EntornoPos {
 protected:
  Json payload() {
    // The highest rowid is the row queued last, so this reads the payload of the latest product
    // save.
    return Json::parse(texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = 'productos' AND "
                             "operacion = 'UPSERT' ORDER BY rowid DESC LIMIT 1"));
  }
};

TEST_F(GuardarProducto, NuevoConIdPropioYSuFilaParaLaNube) {
  sql("UPDATE Configuracion_Local SET empresa_id = 'emp-1' WHERE id = 1");
  // An empty producto_id asks for a new product, and the save makes up the id.
  auto r = llamar("GuardarProductoLocal", Json::array({Json{{"producto_id", ""}, {"nombre", "Tequeños"},
                                                            {"codigo_barras", "77"}, {"precio_venta", 20.0},
                                                            {"precio_modificable", true}}}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, "Producto guardado exitosamente");
  const std::string id = texto("SELECT id FROM Productos WHERE nombre = 'Tequeños'");
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(id.rfind("prod-", 0), 0u) << id;
  // "prod-" is 5 characters and the text form of a UUID is 36, 41 in all.
  EXPECT_EQ(id.size(), 5u + 36u);
  EXPECT_EQ(contar("SELECT activo FROM Productos WHERE id = ?", {id}), 1);
  // The payload is exactly these eight keys, with the new id under both id and id_pos. Json
  // compares numbers by value, so 20 equals the 20.0 that was sent.
  EXPECT_EQ(payload(), (Json{{"id", id},
                             {"id_pos", id},
                             {"nombre", "Tequeños"},
                             {"codigo_barras", "77"},
                             {"precio_venta", 20},
                             {"precio_modificable", true},
                             {"estado_activo", true},
                             {"empresa_id", "emp-1"}}));
  EXPECT_EQ(texto("SELECT estado FROM Sync_Outbox"), "pendiente");
}

TEST_F(GuardarProducto, UnoInactivoSigueInactivoYSinEmpresaNoHayEmpresaId) {
  // The row exists already and is inactive, so the save has to update it without switching it back
  // on.
  sql("INSERT INTO Productos (id, nombre, precio_venta, activo, grupo_similar) VALUES ('p1', 'Viejo', 1, 0, 'g')");
  ProductoPOS p;
  p.producto_id = "p1";
  p.nombre = "Nuevo";
  p.codigo_barras = "123";
  p.precio_venta = 2.5;
  p.grupo_similar = "otro";  // not one of the saved fields
  auto r = GuardarProductoLocal(app, p);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // Joining the columns checks them in one comparison: the name, barcode and price are the new
  // ones, while activo stays 0 and grupo_similar stays "g".
  EXPECT_EQ(texto("SELECT nombre || '|' || codigo_barras || '|' || precio_venta || '|' || activo || '|' || "
                  "grupo_similar FROM Productos WHERE id = 'p1'"),
            "Nuevo|123|2.5|0|g");
  // No company was configured, so the key is left out rather than sent empty.
  EXPECT_FALSE(payload().contains("empresa_id"));
}

TEST_F(GuardarProducto, SiLaColaFallaNoQuedaProductoYSeDevuelveElError) {
  // The trigger makes the outbox insert fail, so the save succeeds only if both rows can be
  // written. The product must be gone afterwards, and the trigger's text must reach the caller.
  sql("CREATE TRIGGER sin_cola BEFORE INSERT ON Sync_Outbox BEGIN SELECT RAISE(ABORT, 'cola llena'); END");
  ProductoPOS p;
  p.nombre = "Perdido";
  auto r = GuardarProductoLocal(app, p);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("cola llena"), std::string::npos) << r.error().mensaje;
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Productos"), 0);
}

TEST_F(GuardarProducto, DatosInvalidosNoGuardanNada) {
  struct Caso {
    const char* nombre;
    Json producto;
    const char* mensaje;
  };
  // The first case is refused for the type of a field, and its message names the operation and the
  // field. The second has valid types but a name of blanks only, which counts as no name.
  const Caso casos[] = {
      {"precio en texto", Json{{"nombre", "X"}, {"precio_venta", "dos"}},
       "GuardarProductoLocal: el campo \"precio_venta\" debe ser un número"},
      {"sin nombre", Json{{"nombre", "  "}, {"precio_venta", 2}}, "el producto necesita un nombre"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = llamar("GuardarProductoLocal", Json::array({c.producto}));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.mensaje);
  }
  // One check after the loop is enough, since no case may leave a row.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Productos"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
}

}  // namespace
}  // namespace tarvo::pos
