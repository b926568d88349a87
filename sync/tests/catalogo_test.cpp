/*
 * Checks how downloaded catalogue rows end up in the till's tables: whether a product is active at
 * a branch, and how products, categories, price lists and prices are written, kept or removed. The
 * database tests pass JSON bodies through the decoders, run a writer inside a transaction and
 * compare the tables as values joined by "|". An absent reading stands for a read that failed and
 * must not cost local rows. Category c1, inserted in SetUp, is the one most test products hang
 * from.
 */
#include <gtest/gtest.h>

#include "sync/bajada/catalogo.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::sync::bajada {
namespace {

using pruebas::Json;

TEST(ProductoActivoTest, PorEstadoArchivoYSede) {
  using Lista = std::optional<std::vector<std::string>>;
  using Texto = std::optional<std::string>;
  struct Caso {
    std::vector<std::string> sedes;
    bool estado, archivado;
    Lista sedesIds;
    Texto sedeId;
    bool activo;
  };
  const Lista b1b2 = std::vector<std::string>{"b1", "b2"};
  const Lista vacia = std::vector<std::string>{};
  // sedes_ids decides when it has entries: [" b3 "] with sede_id "b1" is active at b3, so ids are
  // trimmed and sede_id is ignored. With an empty list, sede_id " b3 " admits b3 and refuses b1,
  // and a blank one admits b1. The ids "sede-local", "sede-default" and "" pass even though b1b2
  // doesn't hold them.
  const std::vector<Caso> casos = {
      {{"b2"}, true, false, b1b2, {}, true},
      {{"b3"}, true, false, b1b2, {}, false},
      {{"sede-local", "sede-default", ""}, true, false, b1b2, {}, true},
      {{"b3"}, true, false, vacia, " b3 ", true},
      {{"b1"}, true, false, vacia, " b3 ", false},
      {{"b3"}, true, false, std::vector<std::string>{" b3 "}, "b1", true},
      {{"b1"}, true, false, vacia, "  ", true},
      {{"b1", "sede-local"}, true, true, b1b2, {}, false},
      {{"b1", "sede-local"}, false, false, {}, {}, false},
      {{"b1"}, true, false, {}, {}, true},
  };
  for (const auto& c : casos) {
    for (const auto& sede : c.sedes) {
      SupabaseProduct p;
      p.estado_activo = c.estado;
      p.archivado = c.archivado;
      p.sedes_ids = c.sedesIds;
      p.sede_id = c.sedeId;
      EXPECT_EQ(productoActivo(p, sede), c.activo) << sede << " " << c.sedeId.value_or("null");
    }
  }
}

class CatalogoTest : public pruebas::EntornoBaseDatos {
 protected:
  void SetUp() override {
    EntornoBaseDatos::SetUp();
    sql("INSERT INTO Categorias (id, nombre) VALUES ('c1', 'Vieja')");
  }
  // Writes as branch b1. Without r6, productosSede stays unset, as after a failed branch read;
  // "[]" instead is a read that answered with nothing. n starts at -1 so a writer that never ran
  // can't pass for zero rows.
  int productos(const std::string& cuerpo, bool completa = false, std::optional<std::string> r6 = std::nullopt) {
    LecturasBajada l;
    l.productos = decodificarProductos(cuerpo);
    if (r6) l.productosSede = decodificarProductosSede(*r6);
    int n = -1;
    enTransaccion([&](bd::Enlace& tx) { n = escribirProductos(tx, l, "b1", completa); });
    return n;
  }
  std::string activos() {
    std::string r;
    for (const auto& f : filas("SELECT id FROM Productos WHERE activo = 1 ORDER BY id")) r += f + " ";
    return r;
  }
  void local(const std::string& id) {
    sql("INSERT INTO Productos (id, nombre, precio_venta, categoria_id, activo) VALUES (?, ?, 1, 'c1', 1)", {id, id});
  }
};

TEST_F(CatalogoTest, ColumnasDelProducto) {
  // estacion_id isn't in the cloud body and must survive the update, while id_pos 'viejo' must
  // give way to the null sent for it.
  sql("INSERT INTO Productos (id, nombre, precio_venta, categoria_id, estacion_id, id_pos) "
      "VALUES ('p1', 'Antes', 1, 'c1', 'cocina', 'viejo')");
  testing::internal::CaptureStderr();
  const int n = productos(R"([
    {"id":"p1","nombre":"Jugo","categoria_id":"c1","precio_venta":2.5,"costo":1,"precio_modificable":true,
     "aplica_listas_precios":null,"estado_activo":true,"archivado":false,"notas_preparacion":[],
     "grupo_similar":" Jugos ","id_pos":null,"codigo_barras":null},
    {"id":"p2","nombre":"Té \"verde\"","categoria_id":null,"precio_venta":1,"estado_activo":true,
     "aplica_listas_precios":false,"notas_preparacion":["Sin azúcar","Frío"],"grupo_similar":null,
     "id_pos":"L-7","codigo_barras":"759"},
    {"id":"p3","nombre":"Huérfano","categoria_id":"no-existe","precio_venta":1,"estado_activo":true}])");
  std::string log = testing::internal::GetCapturedStderr();
  // Two of three: p3 names a category that doesn't exist, so its write fails and is logged, and p1
  // and p2 still go in.
  EXPECT_EQ(n, 2);
  // p1's null aplica_listas_precios becomes 1 and " Jugos " is trimmed. p2's missing costo becomes
  // 0.0 and its null grupo_similar becomes empty text, while a null id_pos, categoria_id or
  // codigo_barras stays null.
  EXPECT_EQ(filas("SELECT id, IFNULL(id_pos, '∅'), IFNULL(categoria_id, '∅'), nombre, IFNULL(codigo_barras, '∅'), "
                  "precio_venta, costo, precio_modificable, aplica_listas_precios, activo, notas_preparacion, "
                  "grupo_similar, estacion_id FROM Productos ORDER BY id"),
            (std::vector<std::string>{"p1|∅|c1|Jugo|∅|2.5|1.0|1|1|1|[]|Jugos|cocina",
                                      "p2|L-7|∅|Té \"verde\"|759|1.0|0.0|0|0|1|[\"Sin azúcar\",\"Frío\"]||"}));
  EXPECT_NE(log.find("[SyncInward] Error guardando producto Huérfano (p3): "), std::string::npos) << log;
}

// A repeated pull leaves unchanged rows alone; a change of any one column,
// to a value or to null, is still written, and so is the way back.
TEST_F(CatalogoTest, UnaColumnaQueCambiaSolaSeEscribe) {
  sql("INSERT INTO Categorias (id, nombre) VALUES ('c2', 'Otra')");
  const Json base = {{"id", "p1"}, {"nombre", "Jugo"}, {"categoria_id", "c1"}, {"precio_venta", 2.5}, {"costo", 1},
                     {"precio_modificable", true}, {"aplica_listas_precios", true}, {"estado_activo", true},
                     {"archivado", false}, {"notas_preparacion", {"Frío"}}, {"grupo_similar", "Jugos"},
                     {"id_pos", "L-7"}, {"codigo_barras", "759"}};
  const std::string filaBase = "p1|L-7|c1|Jugo|759|2.5|1.0|1|1|1|[\"Frío\"]|Jugos";
  auto fila = [&] {
    return filas("SELECT id, IFNULL(id_pos, '∅'), IFNULL(categoria_id, '∅'), nombre, IFNULL(codigo_barras, '∅'), "
                 "precio_venta, costo, precio_modificable, aplica_listas_precios, activo, notas_preparacion, "
                 "grupo_similar FROM Productos");
  };
  // Each case changes one key of base and expects one column to differ; the empty object repeats
  // the same pull.
  const std::vector<std::pair<Json, std::string>> casos = {
      {Json::object(), filaBase},
      {{{"id_pos", "L-8"}}, "p1|L-8|c1|Jugo|759|2.5|1.0|1|1|1|[\"Frío\"]|Jugos"},
      {{{"id_pos", nullptr}}, "p1|∅|c1|Jugo|759|2.5|1.0|1|1|1|[\"Frío\"]|Jugos"},
      {{{"categoria_id", "c2"}}, "p1|L-7|c2|Jugo|759|2.5|1.0|1|1|1|[\"Frío\"]|Jugos"},
      {{{"nombre", "Jugo grande"}}, "p1|L-7|c1|Jugo grande|759|2.5|1.0|1|1|1|[\"Frío\"]|Jugos"},
      {{{"codigo_barras", nullptr}}, "p1|L-7|c1|Jugo|∅|2.5|1.0|1|1|1|[\"Frío\"]|Jugos"},
      {{{"precio_venta", 3}}, "p1|L-7|c1|Jugo|759|3.0|1.0|1|1|1|[\"Frío\"]|Jugos"},
      {{{"costo", 1.25}}, "p1|L-7|c1|Jugo|759|2.5|1.25|1|1|1|[\"Frío\"]|Jugos"},
      {{{"precio_modificable", false}}, "p1|L-7|c1|Jugo|759|2.5|1.0|0|1|1|[\"Frío\"]|Jugos"},
      {{{"aplica_listas_precios", false}}, "p1|L-7|c1|Jugo|759|2.5|1.0|1|0|1|[\"Frío\"]|Jugos"},
      {{{"estado_activo", false}}, "p1|L-7|c1|Jugo|759|2.5|1.0|1|1|0|[\"Frío\"]|Jugos"},
      {{{"notas_preparacion", Json::array()}}, "p1|L-7|c1|Jugo|759|2.5|1.0|1|1|1|[]|Jugos"},
      {{{"grupo_similar", "Batidos"}}, "p1|L-7|c1|Jugo|759|2.5|1.0|1|1|1|[\"Frío\"]|Batidos"},
  };
  for (const auto& [cambio, esperada] : casos) {
    // Writing base first checks the way back: after the case that sets id_pos to null, this must
    // bring "L-7" again. The count is 1 even when nothing differs, as on the first case's second
    // write.
    ASSERT_EQ(productos(Json::array({base}).dump()), 1);
    EXPECT_EQ(fila(), std::vector<std::string>{filaBase}) << "vuelta de " << cambio.dump();
    Json p = base;
    // update replaces the key even with null, so the body carries an explicit null rather than
    // leaving the column out.
    p.update(cambio);
    ASSERT_EQ(productos(Json::array({p}).dump()), 1);
    EXPECT_EQ(fila(), std::vector<std::string>{esperada}) << cambio.dump();
  }
}

TEST_F(CatalogoTest, ReconciliacionDeSede) {
  // p2 is limited to b2, so it's inactive at b1 in every case below; p1 has no limit.
  const std::string r5 = R"([{"id":"p1","nombre":"A","categoria_id":"c1","estado_activo":true},
                              {"id":"p2","nombre":"B","categoria_id":"c1","estado_activo":true,"sedes_ids":["b2"]}])";
  struct Caso {
    const char* nombre;
    bool completa;
    std::optional<std::string> r6;
    std::string activos;
  };
  // Only a full pull whose branch read brings something for b1 may switch off products absent from
  // it; there local and p3 go inactive. A failed read, an empty one, one holding only b2's p2, or
  // an incremental pull proves nothing about absent rows, so both stay active.
  const std::vector<Caso> casos = {
      // The till's own product and p3 are not in the branch-products read; p2 belongs to b2 only.
      {"completa", true, R"([{"id":"p1"},{"id":"p2","sedes_ids":["b2"]},{"id":"x","sede_id":"b1"}])", "p1 "},
      {"productos de la sede: falló", true, std::nullopt, "local p1 p3 "},
      {"productos de la sede: vacío", true, "[]", "local p1 p3 "},
      {"productos de la sede: sin productos de la sede", true, R"([{"id":"p2","sedes_ids":["b2"]}])", "local p1 p3 "},
      {"incremental", false, R"([{"id":"p1"}])", "local p1 p3 "},
  };
  for (const auto& c : casos) {
    sql("DELETE FROM Productos");
    local("local");
    local("p3");
    productos(r5, c.completa, c.r6);
    EXPECT_EQ(activos(), c.activos) << c.nombre;
  }
}

TEST_F(CatalogoTest, CategoriasUsadasQuedanHastaQueNadieLasUse) {
  // These two columns aren't in the cloud body; the rename to "Bebidas" must leave them as they
  // are.
  sql("UPDATE Categorias SET estacion_id = 'barra', separa_comanda = 1 WHERE id = 'c1'");
  sql("INSERT INTO Categorias (id, nombre) VALUES ('c9', 'Usada')");
  local("p9");
  sql("UPDATE Productos SET categoria_id = 'c9' WHERE id = 'p9'");
  int n = -1;
  enTransaccion([&](bd::Enlace& tx) {
    n = escribirCategorias(tx, decodificarCategorias(R"([{"id":"c1","nombre":"Bebidas"},{"id":"c2","nombre":"Postres"}])"));
  });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(filas("SELECT id, nombre, estacion_id, separa_comanda FROM Categorias ORDER BY id"),
            (std::vector<std::string>{"c1|Bebidas|barra|1", "c2|Postres||0", "c9|Usada||0"}));
  // With p9 gone nothing uses c9, so the next write removes it, along with c2, which is no longer
  // sent.
  sql("DELETE FROM Productos WHERE id = 'p9'");
  enTransaccion([&](bd::Enlace& tx) { escribirCategorias(tx, decodificarCategorias(R"([{"id":"c1","nombre":"B"}])")); });
  EXPECT_EQ(filas("SELECT id FROM Categorias ORDER BY id"), std::vector<std::string>{"c1"});
  // An object where a list is expected isn't taken for an empty list: 0 are written and c1 stays.
  enTransaccion([&](bd::Enlace& tx) { EXPECT_EQ(escribirCategorias(tx, decodificarCategorias("{}")), 0); });
  EXPECT_EQ(filas("SELECT id FROM Categorias ORDER BY id"), std::vector<std::string>{"c1"});
}

TEST_F(CatalogoTest, ListasYPrecios) {
  sql("INSERT INTO Listas_Precios (id, nombre) VALUES ('vieja', 'Vieja')");
  sql("INSERT INTO Productos_Precios (id, producto_id, lista_precio_id, precio) VALUES ('x', 'p0', 'vieja', 9)");
  LecturasBajada l;
  // For lm, the blank tipo_calculo and moneda become MANUAL and USD, the null estado_activo
  // becomes 1, and cantidad_minima 1.5, not a whole number, is stored as null; l2's 4 is kept as
  // 4.0.
  l.listas = decodificarListas(R"([
    {"id":"lm","empresa_id":"e1","nombre":"Mayor","tipo_calculo":" ","porcentaje_modificador":-10,"moneda":"  ",
     "estado_activo":null,"cantidad_minima":1.5,"fecha_creacion":null},
    {"id":"l2","empresa_id":"e1","nombre":"Otra","tipo_calculo":"PORCENTAJE","moneda":"VES",
     "estado_activo":false,"cantidad_minima":4,"fecha_creacion":"2026-01-05"}])");
  // The first price has a blank id, so one is made from its product and list: "pz" and "lm" give
  // "pz_lm".
  const std::string precios = R"([
    {"id":" ","producto_id":"pz","lista_precio_id":"lm","precio":3.5,"cantidad_minima":1.5},
    {"id":"pp2","producto_id":"pz","lista_precio_id":"l2","precio":3,"cantidad_minima":4,"fecha_actualizacion":"f"}])";
  const std::vector<std::string> listasNuevas = {"l2|e1|Otra|PORCENTAJE|0.0|VES|0|4.0|2026-01-05",
                                                 "lm|e1|Mayor|MANUAL|-10.0|USD|1|∅|"};
  // Captures l by reference, so each call writes l as the steps below have left it.
  auto escribir = [&] { enTransaccion([&](bd::Enlace& tx) { escribirListasYPrecios(tx, l); }); };
  auto listas = [&] {
    return filas("SELECT id, empresa_id, nombre, tipo_calculo, porcentaje_modificador, moneda, estado_activo, "
                 "IFNULL(cantidad_minima, '∅'), fecha_creacion FROM Listas_Precios ORDER BY id");
  };
  auto preciosLocales = [&] {
    return filas("SELECT id, producto_id, lista_precio_id, precio, IFNULL(cantidad_minima, '∅'), fecha_actualizacion "
                 "FROM Productos_Precios ORDER BY id");
  };

  // The prices read failed: the lists are replaced, the old prices stay.
  escribir();
  EXPECT_EQ(listas(), listasNuevas);
  EXPECT_EQ(preciosLocales(), std::vector<std::string>{"x|p0|vieja|9.0|∅|"});

  l.precios = decodificarPrecios(precios);
  // Stays true through the steps below, so when the lists are reset it's their absence alone that
  // keeps the prices.
  l.preciosReemplazables = true;
  escribir();
  EXPECT_EQ(preciosLocales(), (std::vector<std::string>{"pp2|pz|l2|3.0|4.0|f", "pz_lm|pz|lm|3.5|∅|"}));

  // The price-lists read failed: both stay.
  l.listas.reset();
  escribir();
  EXPECT_EQ(listas(), listasNuevas);

  // The price-lists read empty: both emptied.
  l.listas.emplace();
  // emplace leaves a present but empty reading, unlike the reset above: the cloud answered that
  // there are none, so the local rows go.
  l.precios.emplace();
  escribir();
  EXPECT_TRUE(listas().empty());
  EXPECT_TRUE(preciosLocales().empty());
}

}  // namespace
}  // namespace tarvo::sync::bajada
