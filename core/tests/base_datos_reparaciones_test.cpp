// What every opening cleans up: stale orders, waiting waiter orders, print
// stations and order lines without a proper name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base_datos/base_datos.h"
#include "core/base_datos/migraciones.h"
#include "core/tests/base_datos_entorno.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::bd {
namespace {

using pruebas::abrir;
using pruebas::texto;


// ASSERT_TRUE returns only from this helper, which is why it is void: a failed statement is
// reported with its SQL and message, but the calling test carries on with its next line.
void correr(Pool& db, const std::string& sql, std::initializer_list<Valor> args = {}) {
  auto r = db.ejecutar(sql, args);
  ASSERT_TRUE(r) << sql << ": " << r.error().mensaje;
}

// The repair runs while a database is being opened, so the rows are written after a first opening,
// the file is closed, and a second opening has to find them. An in-memory database would lose them
// in between.
TEST(ReparacionesBaseDatos, CierraPedidosAbiertosDeMasDeUnDia) {
  struct Caso {
    const char* id;
    const char* estado;
    // Joined into the INSERT text instead of bound, because a bound value would be stored as the
    // literal text of the expression. The offset rows shift the UTC clock: 29 hours back labelled
    // -04:00 is an instant 25 hours ago, and 18 hours back labelled +05:00 is one 23 hours ago. A
    // comparison that ignored the offset would see 27 hours in caracas-23h and close it wrongly.
    const char* creacion;  // SQL expression, evaluated when the row is written
    const char* cierre;
    const char* estadoFinal;
    const char* mesaFinal;
    // True when the repair must copy the creation stamp into the closing one. False means the
    // closing stamp stays as inserted: either the order is not touched, or it already had one, as
    // in ya-tenia-cierre, which is charged but keeps its 2024 date.
    bool cierreEsCreacion;
  } casos[] = {
      // Stamps in the company's zone (-04:00): 25 h and 23 h ago as instants.
      {"caracas-25h", "abierto", "strftime('%Y-%m-%dT%H:%M:%S', 'now', '-29 hours') || '-04:00'", "", "cobrado",
       "PAGADA_EN_MESA", true},
      {"caracas-23h", "abierto", "strftime('%Y-%m-%dT%H:%M:%S', 'now', '-27 hours') || '-04:00'", "", "abierto",
       "ABIERTA", false},
      // Without an offset the stamp is UTC.
      {"utc-25h", "abierto", "datetime('now', '-25 hours')", "", "cobrado", "PAGADA_EN_MESA", true},
      {"utc-23h", "abierto", "datetime('now', '-23 hours')", "", "abierto", "ABIERTA", false},
      {"z-25h", "abierto", "strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-25 hours')", "", "cobrado", "PAGADA_EN_MESA",
       true},
      {"mas5-23h", "abierto", "strftime('%Y-%m-%dT%H:%M:%S', 'now', '-18 hours') || '+05:00'", "", "abierto",
       "ABIERTA", false},
      {"vacia", "abierto", "''", "", "abierto", "ABIERTA", false},
      {"ilegible", "abierto", "'ayer por la tarde'", "", "abierto", "ABIERTA", false},
      {"ya-tenia-cierre", "abierto", "datetime('now', '-30 hours')", "2024-01-01T00:00:00-04:00", "cobrado",
       "PAGADA_EN_MESA", false},
      {"ya-cobrado", "cobrado", "datetime('now', '-30 hours')", "", "cobrado", "ABIERTA", false},
  };
  // Declared before the databases, so it is destroyed after them.
  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  {
    // This opening creates the schema, and its own repairs are over before the rows below exist,
    // so the rows stay as inserted until the next opening.
    auto db = abrir(ruta);
    ASSERT_TRUE(db);
    for (const auto& c : casos)
      correr(*db, std::string("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, fecha_creacion, fecha_cierre) "
                              "VALUES (?, 'sistema', 10, 'mesa', ?, ") +
                      c.creacion + ", ?)",
             {c.id, c.estado, c.cierre});
    db->cerrar();
  }
  // The second opening is the step under test: by the time it returns, the stale orders must
  // already be closed.
  auto db = abrir(ruta);
  ASSERT_TRUE(db);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    // The INSERT never sets estado_mesa, so ABIERTA is the column's default showing through. That
    // is how ya-cobrado proves that an order already charged is left alone: its table state stays
    // ABIERTA even though it is 30 hours old.
    EXPECT_EQ(texto(*db, "SELECT estado || '|' || estado_mesa FROM Pedidos WHERE id = ?", {c.id}),
              std::string(c.estadoFinal) + "|" + c.mesaFinal);
    const std::string cierre = texto(*db, "SELECT fecha_cierre FROM Pedidos WHERE id = ?", {c.id});
    // The creation stamp is read back from the row because its SQL expression was evaluated at
    // insert time; evaluating it again here could give a later second.
    if (c.cierreEsCreacion)
      EXPECT_EQ(cierre, texto(*db, "SELECT fecha_creacion FROM Pedidos WHERE id = ?", {c.id}));
    else
      EXPECT_EQ(cierre, c.cierre);
  }
}

// The same one-day limit applied to waiter orders: only a pending one with a readable stamp older
// than 24 hours becomes recibido. One without a stamp stays pending, and a processed one keeps its
// state at 48 hours.
TEST(ReparacionesBaseDatos, LiberaComandasDeMeseroPendientesDeMasDeUnDia) {
  struct Caso {
    const char* id;
    const char* estado;
    // An SQL expression joined into the INSERT, like the creation stamp of the orders above;
    // con-zona is again 29 hours back with a -04:00 offset, which makes 25 hours.
    const char* recibido;
    const char* final;
  } casos[] = {
      {"vieja", "pendiente", "datetime('now', '-25 hours')", "recibido"},
      {"con-zona", "pendiente", "strftime('%Y-%m-%dT%H:%M:%S', 'now', '-29 hours') || '-04:00'", "recibido"},
      {"reciente", "pendiente", "datetime('now', '-23 hours')", "pendiente"},
      {"sin-fecha", "pendiente", "''", "pendiente"},
      {"procesada", "procesado", "datetime('now', '-48 hours')", "procesado"},
  };
  // In memory there is no file to open a second time, so this test runs the migrations again by
  // hand on the same database.
  auto db = abrir(":memory:");
  ASSERT_TRUE(db);
  for (const auto& c : casos)
    correr(*db, std::string("INSERT INTO Comandas_Externas (id, mesa_identificador, estado, recibido_en) "
                            "VALUES (?, 'Mesa 1', ?, ") + c.recibido + ")",
           {c.id, c.estado});
  {
    auto con = db->prestar();  // the only connection of an in-memory pool: handed back below
    ASSERT_TRUE(con);
    // The schema is already up to date from the opening, so this second run also shows that the
    // clean-up is repeated on every run and not tied to a change of schema.
    ejecutarMigraciones(*con);
  }
  for (const auto& c : casos)
    EXPECT_EQ(texto(*db, "SELECT estado FROM Comandas_Externas WHERE id = ?", {c.id}), c.final) << c.id;
}

// Covers both paths of the station set-up. With stations present, only the principal one inherits
// the kitchen printer and size, while bad copy counts are mended on every station. With none, a
// bar and a kitchen are created, the kitchen being the principal.
TEST(ReparacionesBaseDatos, EstacionesSeReparanOSeSiembran) {
  struct Caso {
    const char* nombre;
    const char* config;  // SET clause for row 1
    // An empty list leaves the table empty and so selects the seeding path. In the other cases a
    // kitchen size of 120 replaces a principal size of 100 or 0 but not one of 90, and copies of
    // 0, NULL and -2 become 1 while 3 stays.
    std::vector<std::string> estaciones;  // INSERT value lists: id, impresora, tamano, copias, es_principal
    std::vector<std::string> esperado;    // id|impresora|tamano|copias|es_principal, by id
  } casos[] = {
      {"principal sin impresora toma la de cocina",
       "impresora_cocina = 'Epson', tamano_fuente_cocina = 100",
       {"'cocina', '', 100, 1, 1", "'barra', '', 100, 1, 0", "'postres', ' ', 100, 1, 0"},
       {"barra||100|1|0", "cocina|Epson|100|1|1", "postres| |100|1|0"}},
      {"principal con impresora la conserva", "impresora_cocina = 'Epson'",
       {"'cocina', 'Star', 100, 1, 1"}, {"cocina|Star|100|1|1"}},
      {"sin impresora de cocina nada cambia", "impresora_cocina = ''",
       {"'cocina', '', 100, 1, 1"}, {"cocina||100|1|1"}},
      {"copias nulas o en cero pasan a una", "copias_cocina = 3",
       {"'a', 'x', 100, 0, 1", "'b', 'x', 100, NULL, 0", "'c', 'x', 100, -2, 0", "'d', 'x', 100, 3, 0"},
       {"a|x|100|1|1", "b|x|100|1|0", "c|x|100|1|0", "d|x|100|3|0"}},
      {"tamano de cocina pasa a la principal de tamano normal", "tamano_fuente_cocina = 120",
       {"'a', 'x', 100, 1, 1", "'b', 'x', 100, 1, 0"}, {"a|x|120|1|1", "b|x|100|1|0"}},
      {"tamano propio de la principal se respeta", "tamano_fuente_cocina = 120",
       {"'a', 'x', 90, 1, 1"}, {"a|x|90|1|1"}},
      {"tamano invalido de la principal se corrige", "tamano_fuente_cocina = 120",
       {"'a', 'x', 0, 1, 1"}, {"a|x|120|1|1"}},
      {"tamano de cocina invalido no llega a la estacion", "tamano_fuente_cocina = 0",
       {"'a', 'x', 100, 1, 1"}, {"a|x|100|1|1"}},
      {"sin estaciones se siembran con la cocina de la configuracion",
       "impresora_cocina = 'Epson', copias_cocina = 2, tamano_fuente_cocina = 130",
       {}, {"est_barra||100|1|0", "est_cocina|Epson|130|2|1"}},
      {"siembra con valores invalidos de cocina", "copias_cocina = 0, tamano_fuente_cocina = -5",
       {}, {"est_barra||100|1|0", "est_cocina||100|1|1"}},
      {"siembra con valores nulos de cocina",
       "impresora_cocina = NULL, copias_cocina = NULL, tamano_fuente_cocina = NULL",
       {}, {"est_barra||100|1|0", "est_cocina||100|1|1"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto db = abrir(":memory:");
    ASSERT_TRUE(db);
    // Removes whatever stations the opening left, so that the result depends on the rows of the
    // case alone.
    correr(*db, "DELETE FROM Estaciones_Impresion");
    // Settings the clause does not name keep the values of the seeded row. The case with invalid
    // copies and size relies on this: it sets no printer and expects an empty one.
    correr(*db, std::string("UPDATE Configuracion_Local SET ") + c.config + " WHERE id = 1");
    for (const auto& e : c.estaciones)
      correr(*db, "INSERT INTO Estaciones_Impresion (id, impresora, tamano_fuente, copias, es_principal, nombre) "
                  "VALUES (" + e + ", 'E')");
    // This is the pool's only connection and it stays borrowed to the end of the case, so the
    // check below reads through it and not through the pool.
    auto con = db->prestar();
    ASSERT_TRUE(con);
    inicializarEstacionesImpresion(*con);
    std::vector<std::string> hay;
    // Only the printer is wrapped in COALESCE. In SQL, joining a NULL gives NULL, so a copy count
    // left at NULL would spoil the whole row text and fail the comparison, which is what the case
    // with NULL copies needs.
    ASSERT_TRUE(con->consultar(R"(SELECT id || '|' || COALESCE(impresora, '') || '|' || tamano_fuente || '|' ||
  copias || '|' || es_principal FROM Estaciones_Impresion ORDER BY id)",
                               {}, [&](const Fila& f) { hay.push_back(f.texto(0)); }));
    EXPECT_EQ(hay, c.esperado);
  }
}

// Products and waiter orders from which a lost name can be recovered. p1 can be reached by id,
// id_pos and barcode, p3 is inactive and p4 has no name of its own. The callers' lines hang from
// order v, inserted last.
void sembrarCatalogo(Pool& db) {
  correr(db, R"(INSERT INTO Productos (id, id_pos, nombre, codigo_barras, precio_venta, activo) VALUES
  ('p1', 'pos-1', 'Café', '759001', 1.5, 1),
  ('p2', '', 'Té Verde', '', 2.0, 1),
  ('p3', '', 'Viejo', '759003', 2.0, 0),
  ('p4', '', '', '759004', 2.0, 1))");
  // k9 appears in two orders under different names, so the result shows which one wins, and the
  // blanks around the winning name must be trimmed. c3 is not JSON at all and c4 has a word as its
  // quantity; neither may stop the names of the other orders from being used.
  correr(db, R"(INSERT INTO Comandas_Externas (id, mesa_identificador, items_json) VALUES
  ('c1', 'Mesa 1', '[{"producto_id":" k9 ","nombre":"Tequeños","cantidad":1},{"producto_id":"k7","nombre":"Té Verde"}]'),
  ('c2', 'Mesa 2', '[{"producto_id":"k9","nombre":" Tequeños x6 ","cantidad":2,"precio_unitario":5,"comentario":null}]'),
  ('c3', 'Mesa 3', '{no es json'),
  ('c4', 'Mesa 4', '[{"producto_id":"k8","nombre":"Pasta","cantidad":"dos"}]'),
  ('c5', 'Mesa 5', '[{"producto_id":"k6","nombre":"k6"}]'))");
  correr(db, "INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('v', 'sistema', 1, 'venta', 'cobrado')");
}

// Each line is looked up first among the products and then among the waiter orders, and a line
// whose product is gone may be pointed at a product with the same name. The k7 line needs both
// steps: the waiter order gives it the name Té Verde, and that name leads to p2.
TEST(ReparacionesBaseDatos, LineasRecuperanNombreYProducto) {
  struct Caso {
    const char* producto;
    const char* nombre;  // nullptr: NULL
    const char* productoFinal;
    const char* nombreFinal;
  } casos[] = {
      {"p1", "", "p1", "Café"},                    // by id
      {"p1", "p1", "p1", "Café"},                  // name was the id
      {"p1", nullptr, "p1", "Café"},               // NULL name
      {" p1 ", "", "p1", "Café"},                  // id with blanks
      {"pos-1", "", "p1", "Café"},                 // by id_pos
      {"759001", "759001", "p1", "Café"},          // by barcode
      {"759003", "", "759003", ""},                // only an inactive product has it
      {"p4", "", "p4", ""},                        // product without a name
      {"borrado", "té verde", "p2", "té verde"},   // product gone: pointed at the same name
      {"borrado2", "Pizza", "borrado2", "Pizza"},  // product gone, no such name
      {"k9", "", "k9", "Tequeños x6"},             // waiter orders: the later item wins
      {"k7", "k7", "p2", "Té Verde"},              // waiter name that is a product
      {"k8", "", "k8", ""},                        // that waiter order does not parse
      {"k6", "", "k6", ""},                        // a waiter name equal to its id is no name
      {"p1", "Café con leche", "p1", "Café con leche"},  // a proper line stays
  };
  auto db = abrir(":memory:");
  ASSERT_TRUE(db);
  sembrarCatalogo(*db);
  int i = 0;
  // Rows are numbered d0, d1 and so on because several cases share the product p1, so the product
  // cannot identify the line.
  for (const auto& c : casos)
    correr(*db, "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
                "VALUES (?, 'v', ?, ?, 1, 1)",
           {"d" + std::to_string(i++), c.producto, c.nombre ? Valor(c.nombre) : Valor()});
  {
    // The inner block hands the connection back before the checks, which borrow it again through
    // the pool.
    auto con = db->prestar();
    ASSERT_TRUE(con);
    repararNombresDetallesPedido(*con);
  }
  // Counting starts again so that each case meets the row it inserted; both loops must walk the
  // table in the same order.
  i = 0;
  for (const auto& c : casos) {
    const std::string id = "d" + std::to_string(i++);
    // The marker tells a NULL name apart from an empty one, which would otherwise look the same in
    // the joined text. The name is compared exactly: the line written té verde is moved to p2 but
    // keeps its own lower-case spelling.
    EXPECT_EQ(texto(*db, "SELECT producto_id || '|' || COALESCE(nombre_producto, '<NULL>') FROM Detalles_Pedido "
                         "WHERE id = ?",
                    {id}),
              std::string(c.productoFinal) + "|" + (c.nombre == nullptr && std::string(c.nombreFinal).empty()
                                                        ? "<NULL>"
                                                        : c.nombreFinal))
        << c.producto << " / " << (c.nombre ? c.nombre : "NULL");
  }
}

// The counterpart of the borrado case above, where the line was pointed at p2 because other lines
// in the table lacked a name. With none lacking, the repair must leave even a line that it could
// relink.
TEST(ReparacionesBaseDatos, SinNombresPendientesNoSeReparaNada) {
  auto db = abrir(":memory:");
  ASSERT_TRUE(db);
  sembrarCatalogo(*db);
  // The product is gone and a product of that name exists, but no line lacks a name.
  correr(*db, "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
              "VALUES ('d', 'v', 'borrado', 'Té Verde', 1, 1)");
  {
    auto con = db->prestar();
    ASSERT_TRUE(con);
    repararNombresDetallesPedido(*con);
  }
  EXPECT_EQ(texto(*db, "SELECT producto_id FROM Detalles_Pedido WHERE id = 'd'"), "borrado");
}

}  // namespace
}  // namespace tarvo::bd
