// The shape a file has after opening: fresh, from an early version, and twice.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base_datos/base_datos.h"
#include "core/tests/base_datos_entorno.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::bd {
namespace {

using pruebas::abrir;
using pruebas::texto;

// The expected files are found beside this source file, not through the working directory.
const std::filesystem::path kDatos = std::filesystem::path(__FILE__).parent_path() / "datos";

// A file that cannot be opened gives an empty string, so a missing expected file makes the
// comparison fail rather than pass.
std::string leerArchivo(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Blank lines are dropped, so the expected file can be spaced for reading without affecting the
// comparison.
std::vector<std::string> lineas(const std::string& texto) {
  std::vector<std::string> r;
  std::stringstream s(texto);
  for (std::string l; std::getline(s, l);)
    if (!l.empty()) r.push_back(l);
  return r;
}

// Tables with their columns, foreign keys and indexes (partial clause and
// descending columns included), in the golden file's form.
std::string volcarEsquema(Pool& db) {
  // Sorted by name so the dump does not depend on the order in which tables were created. SQLite's
  // own sqlite_ tables are left out.
  std::vector<std::string> tablas;
  EXPECT_TRUE(db.consultar("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY name",
                           {}, [&](const Fila& f) { tablas.push_back(f.texto(0)); }));
  std::string out;
  for (const auto& t : tablas) {
    out += "TABLE " + t + "\n";
    EXPECT_TRUE(db.consultar(R"(SELECT name, type, "notnull", COALESCE(dflt_value, ''), pk
FROM pragma_table_info(?) ORDER BY cid)",
                             {t}, [&](const Fila& f) {
                               out += "  " + f.texto(0) + "|" + f.texto(1) + "|" + f.texto(2) + "|" + f.texto(3) +
                                      "|" + f.texto(4) + "\n";
                             }));
    EXPECT_TRUE(db.consultar(R"(SELECT "from", "table", "to", on_delete FROM pragma_foreign_key_list(?)
ORDER BY id, seq)",
                             {t}, [&](const Fila& f) {
                               out += "  FK " + f.texto(0) + " -> " + f.texto(1) + "(" + f.texto(2) + ") ON DELETE " +
                                      f.texto(3) + "\n";
                             }));
    std::vector<std::string> indices;
    struct Indice {
      std::string nombre, origen;
      bool parcial;
    };
    std::vector<Indice> lista;
    EXPECT_TRUE(db.consultar("SELECT name, origin, partial FROM pragma_index_list(?) ORDER BY name", {t},
                             [&](const Fila& f) { lista.push_back({f.texto(0), f.texto(1), f.logico(2)}); }));
    for (const auto& ix : lista) {
      // The index behind a primary key adds nothing, because the pk field of the column lines
      // already shows it.
      if (ix.origen == "pk") continue;
      std::string cols;
      bool conExpresion = false;
      // index_xinfo is used because index_info does not report descending columns. It also lists
      // the auxiliary columns SQLite stores in the index, such as the rowid, and key = 1 removes
      // those.
      EXPECT_TRUE(db.consultar("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
                               {ix.nombre}, [&](const Fila& f) {
                                 if (!cols.empty()) cols += ", ";
                                 // SQLite gives an expression no column name, so NULL marks one;
                                 // the placeholder "<expr>" is then completed from the stored
                                 // statement.
                                 conExpresion = conExpresion || f.esNulo(0);
                                 cols += (f.esNulo(0) ? "<expr>" : f.texto(0)) + (f.logico(1) ? " DESC" : "");
                               }));
      // An index made by a UNIQUE constraint has a name generated by SQLite, numbered by position,
      // so the line identifies it by its columns instead.
      std::string linea = ix.origen == "u" ? "UNIQUE ON " + t + " (" + cols + ")"
                                           : "INDEX " + ix.nombre + " ON " + t + " (" + cols + ")";
      std::string sql;
      if (conExpresion || ix.parcial)
        (void)db.consultarFila("SELECT sql FROM sqlite_master WHERE name = ?", {ix.nombre},
                               [&](const Fila& f) { sql = f.texto(0); });
      // An expression's text is only in the statement that made the index.
      if (conExpresion) linea += " = " + sql.substr(sql.find(" ON ") + 4);
      // The clause is taken from the last " WHERE " with its leading space, so it can be appended
      // directly. substr throws when the text is not found, so a partial index must be written
      // with WHERE in capitals and a space on both sides.
      if (ix.parcial) linea += sql.substr(sql.rfind(" WHERE "));
      indices.push_back(linea);
    }
    // Sorting the finished lines, not the index names, keeps the generated names of UNIQUE indexes
    // from influencing the order.
    std::sort(indices.begin(), indices.end());
    for (const auto& l : indices) out += "  " + l + "\n";
  }
  return out;
}

// The same shape with each table's lines sorted: an older file gains its
// columns at the end, in another order than a fresh one, and its boolean
// defaults as 1 and 0 where a fresh file says TRUE and FALSE.
std::vector<std::string> sinOrdenDeColumnas(const std::string& volcado) {
  // bloque gathers the lines of the table being read, and r receives them once that table is
  // complete.
  std::vector<std::string> r, bloque;
  // The bars are part of the search text, so a whole field has to match: "|BOOLEAN|0|TRUE|0"
  // becomes "|BOOLEAN|0|1|0", while a name that merely contains TRUE is left alone.
  auto normalizar = [](std::string l) {
    for (auto [de, a] : {std::pair{"|TRUE|", "|1|"}, std::pair{"|FALSE|", "|0|"}})
      if (auto i = l.find(de); i != std::string::npos) l.replace(i, std::string(de).size(), a);
    return l;
  };
  // Sorts the pending lines and moves them to the result. It has to run before each table header,
  // or lines of two tables would mix, and once more after the loop, or the last table would be
  // lost.
  auto cerrar = [&] {
    std::sort(bloque.begin(), bloque.end());
    r.insert(r.end(), bloque.begin(), bloque.end());
    bloque.clear();
  };
  for (auto& l : lineas(volcado)) {
    if (l.starts_with("TABLE ")) {
      cerrar();
      r.push_back(l);
    } else {
      bloque.push_back(normalizar(l));
    }
  }
  cerrar();
  return r;
}


TEST(EsquemaBaseDatos, ArchivoNuevoTieneExactamenteElEsquema) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  // Compared in order, so a fresh file must also declare its columns in the expected sequence; the
  // test for older files relaxes this.
  EXPECT_EQ(lineas(volcarEsquema(*db)), lineas(leerArchivo(kDatos / "esquema_esperado.txt")));
}

TEST(EsquemaBaseDatos, ArchivoNuevoTraeSemillasYNingunPedido) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  // In SQL, joining with || gives NULL as soon as one operand is NULL, and texto would then return
  // "<NULL>". Matching the full text therefore also proves that none of these columns is NULL.
  EXPECT_EQ(texto(*db, "SELECT sede_id || '|' || tasa_bcv_nube || '|' || puntos_ajuste || '|' || zona_horaria || '|' || "
                       "modulo_mesero_activo || '|' || modo_cierre || '|' || cabecera_recibo FROM Configuracion_Local"),
            "sede-default|1.0|0.0|America/Caracas|1|TURNOS|GRACIAS POR SU COMPRA");
  EXPECT_EQ(texto(*db, "SELECT nombre || '|' || rol FROM Usuarios WHERE id = 'sistema'"), "Sistema Nube|admin");
  std::vector<std::string> estaciones;
  ASSERT_TRUE(db->consultar(R"(SELECT id, nombre, impresora, tipo_impresora, papel, tamano_fuente, copias,
  es_principal, activa FROM Estaciones_Impresion ORDER BY id)",
                            {}, [&](const Fila& f) {
                              std::string l;
                              for (int i = 0; i < f.columnas(); ++i) l += (i ? "|" : "") + f.texto(i);
                              estaciones.push_back(l);
                            }));
  EXPECT_EQ(estaciones, (std::vector<std::string>{"est_barra|Barra||windows|80mm|100|1|0|1",
                                                  "est_cocina|Cocina||windows|80mm|100|1|1|1"}));
  EXPECT_EQ(texto(*db, "SELECT COUNT(*) FROM Pedidos"), "0");
  EXPECT_EQ(texto(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Cierre_Draft'"), "0");
}

TEST(EsquemaBaseDatos, ArchivoAntiguoGanaLasColumnasYConservaSusFilas) {
  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "antiguo.db";
  {
    // The old file is built over a bare SQLite connection, because going through InitDB would
    // already give it the current schema.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(ruta.c_str(), &c), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(c, leerArchivo(kDatos / "esquema_antiguo.sql").c_str(), nullptr, nullptr, &err);
    // The message belongs to SQLite, so it is copied before being freed. The assertion waits until
    // the connection is closed, so a failing script does not leave it open.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(c);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
  }
  auto db = abrir(ruta);
  ASSERT_TRUE(db);
  // Both sides go through the same normalisation; otherwise column order and the spelling of
  // boolean defaults would count as differences.
  auto esperado = sinOrdenDeColumnas(leerArchivo(kDatos / "esquema_esperado.txt"));
  // Files without the column get it from the migration, which gives it a default.
  std::replace(esperado.begin(), esperado.end(), std::string("  mesa_identificador|TEXT|0||0"),
               std::string("  mesa_identificador|TEXT|0|''|0"));
  EXPECT_EQ(sinOrdenDeColumnas(volcarEsquema(*db)), esperado);

  // The existing rows, with the defaults of the added columns.
  EXPECT_EQ(texto(*db, "SELECT sede_id || '|' || tasa_bcv_nube || '|' || recibo_moneda || '|' || margen_recibo || "
                       "'|' || modulo_mesero_activo || '|' || modo_cierre || '|' || empresa_id_respaldo || '|' || "
                       "COALESCE(supabase_url, 'NULL') FROM Configuracion_Local WHERE id = 1"),
            R"(sede-centro|1.0|ambos|{"arriba":0,"abajo":10,"izquierda":0,"derecha":10}|1|TURNOS||NULL)");
  EXPECT_EQ(texto(*db, "SELECT nombre || '|' || rol || '|' || COALESCE(email, 'NULL') FROM Usuarios WHERE id = 'u-ana'"),
            "Ana|gerente|NULL");
  // texto returns "<NULL>" for NULL, so the empty string expected here means the added column
  // really holds empty text.
  EXPECT_EQ(texto(*db, "SELECT lista_precio_id FROM Clientes WHERE id = 'c-1'"), "");
  EXPECT_EQ(texto(*db, "SELECT activo || '|' || precio_modificable || '|' || aplica_listas_precios || '|' || "
                       "notas_preparacion || '|' || id_pos FROM Productos WHERE id = 'p-cafe'"),
            "1|0|1|[]|");
  EXPECT_EQ(texto(*db, "SELECT activo || '|' || canal FROM Metodos_Pago WHERE id = 'm-efectivo'"), "1|OTRO");
  EXPECT_EQ(texto(*db, "SELECT estado || '|' || descuento || '|' || propina || '|' || estado_mesa || '|' || "
                       "mesa_identificador || '|' || fecha_cierre FROM Pedidos WHERE id = 'v-1'"),
            "cobrado|0.0|0.0|ABIERTA||2024-03-09T10:05:00-04:00");
  // The line had no name column: the repair gives it the product's.
  EXPECT_EQ(texto(*db, "SELECT nombre_producto || '|' || descuento FROM Detalles_Pedido WHERE id = 'd-1'"), "Café|0.0");
  EXPECT_EQ(texto(*db, "SELECT origen || '|' || verificado FROM Pagos_Pedido WHERE id = 'pg-1'"), "venta_local|0");
  EXPECT_EQ(texto(*db, "SELECT max_intentos || '|' || estado FROM Sync_Outbox WHERE id = 'o-1'"), "5|pendiente");
  EXPECT_EQ(texto(*db, "SELECT tipo_reporte || '|' || numero_informe FROM Cierres_Caja"), "Z|1");
  // Existing stations are repaired, never seeded again.
  EXPECT_EQ(texto(*db, "SELECT group_concat(id || ':' || impresora || ':' || copias) FROM Estaciones_Impresion"),
            "est_cocina:Epson:1");
  // The system user is expected exactly once, whether the old file already had it or opening added
  // it.
  EXPECT_EQ(texto(*db, "SELECT COUNT(*) FROM Usuarios WHERE id = 'sistema'"), "1");
}

TEST(EsquemaBaseDatos, AbrirDosVecesNoCambiaNada) {
  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  std::string antes, despues;
  // Row counts reveal seeds inserted a second time, and the joined product names reveal an order
  // line whose name was rewritten on opening.
  const char* kContenido = R"(SELECT
  (SELECT COUNT(*) FROM Configuracion_Local) || '|' || (SELECT COUNT(*) FROM Usuarios) || '|' ||
  (SELECT COUNT(*) FROM Estaciones_Impresion) || '|' || (SELECT group_concat(nombre_producto) FROM Detalles_Pedido))";
  {
    auto db = abrir(ruta);
    ASSERT_TRUE(db);
    // These are the older per-kitchen settings in the configuration row. Nothing in this test
    // writes to Estaciones_Impresion, so the "Epson|120" expected at the end can only have been
    // carried to the kitchen station by reopening the file.
    ASSERT_TRUE(db->ejecutar("UPDATE Configuracion_Local SET impresora_cocina = 'Epson', tamano_fuente_cocina = 120"));
    ASSERT_TRUE(db->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('v', 'sistema', 1, "
                             "'venta', 'cobrado')"));
    ASSERT_TRUE(db->ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                             "precio_unitario) VALUES ('d', 'v', 'x', 'Arepa', 1, 1)"));
    // Closed explicitly so that the next block opens the file anew instead of sharing it with a
    // live pool.
    db->cerrar();
  }
  {
    auto db = abrir(ruta);
    ASSERT_TRUE(db);
    // The first snapshot comes from the second opening, the one that may still carry the settings
    // above into the stations. The third opening must then find nothing left to do.
    antes = volcarEsquema(*db) + texto(*db, kContenido);
    db->cerrar();
  }
  auto db = abrir(ruta);
  ASSERT_TRUE(db);
  despues = volcarEsquema(*db) + texto(*db, kContenido);
  EXPECT_EQ(antes, despues);
  EXPECT_EQ(texto(*db, "SELECT impresora || '|' || tamano_fuente FROM Estaciones_Impresion WHERE id = 'est_cocina'"),
            "Epson|120");
}

TEST(EsquemaBaseDatos, RestriccionesDeLasTablas) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  // The configuration table accepts a single row: an id of 2 is refused by a CHECK, not by the
  // primary key.
  auto segunda = db->ejecutar("INSERT INTO Configuracion_Local (id, sede_id) VALUES (2, 'otra')");
  ASSERT_FALSE(segunda);
  EXPECT_NE(segunda.error().mensaje.find("CHECK constraint failed"), std::string::npos) << segunda.error().mensaje;

  // Orders need an existing user, and the seeded 'sistema' spares this test from creating one.
  const char* kPedido = "INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'sistema', 5, 'venta', 'cobrado')";
  ASSERT_TRUE(db->ejecutar(kPedido, {"v1"}));
  ASSERT_TRUE(db->ejecutar(kPedido, {"v2"}));
  // Both orders get one line and one payment, but v2 alone also gets a receivable below. That
  // difference is what makes deleting v1 succeed and deleting v2 fail.
  for (const char* v : {"v1", "v2"}) {
    ASSERT_TRUE(db->ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, cantidad, precio_unitario) "
                             "VALUES (?, ?, 'p', 1, 5)",
                             {std::string("d-") + v, v}));
    ASSERT_TRUE(db->ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Efectivo', 5)",
                             {std::string("pg-") + v, v}));
  }
  ASSERT_TRUE(db->ejecutar("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado) VALUES ('cxc', 'v2', 5)"));

  // ejecutar yields the number of rows changed. SQLite leaves rows removed by a cascade out of
  // that count, so the result is 1 although a line and a payment go too; -1 stands for an error
  // and cannot match.
  ASSERT_EQ(db->ejecutar("DELETE FROM Pedidos WHERE id = 'v1'").value_or(-1), 1);
  EXPECT_EQ(texto(*db, "SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = 'v1'"), "0");
  EXPECT_EQ(texto(*db, "SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = 'v1'"), "0");

  // The receivable does not cascade, so it blocks the deletion. SQLite undoes the whole statement,
  // which is why the line of v2 is still counted afterwards: there is no half-deleted order.
  auto bloqueado = db->ejecutar("DELETE FROM Pedidos WHERE id = 'v2'");
  ASSERT_FALSE(bloqueado);
  EXPECT_NE(bloqueado.error().mensaje.find("FOREIGN KEY constraint failed"), std::string::npos);
  EXPECT_EQ(texto(*db, "SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = 'v2'"), "1");

  // The foreign key on usuario_id refuses an order whose user does not exist.
  EXPECT_FALSE(db->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('v3', 'nadie', 1, "
                            "'venta', 'cobrado')"));
}

TEST(EsquemaBaseDatos, ErroresAlAbrir) {
  pruebas::CarpetaTemporal dir;
  // SQLite creates a missing file but not a missing folder, so the failure comes from opening and
  // carries a different prefix from the one for table creation.
  auto sinCarpeta = InitDB(dir / "no-existe/tarvo_pos.db");
  ASSERT_FALSE(sinCarpeta);
  EXPECT_TRUE(sinCarpeta.error().mensaje.starts_with("error abriendo db: ")) << sinCarpeta.error().mensaje;

  // A file that is not a database opens, but its first table cannot be created.
  const std::string basura = dir / "basura.db";
  // The temporary stream is destroyed at the end of this statement, so the bytes are written out
  // before InitDB reads the file.
  std::ofstream(basura) << std::string(4096, 'x');
  auto r = InitDB(basura);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().mensaje.starts_with("error creando tabla: ")) << r.error().mensaje;
  // The message also carries the statement that failed, which tells which table the opening had
  // reached.
  EXPECT_NE(r.error().mensaje.find("\nQuery: CREATE TABLE IF NOT EXISTS Configuracion_Local"), std::string::npos);
  EXPECT_EQ(r.error().tipo, TipoError::BaseDatos);
}

TEST(EsquemaBaseDatos, EnMemoriaTieneElMismoEsquema) {
  auto db = abrir(":memory:");
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->enMemoria());
  // The same expected file as on disk, so a table or index added for one kind of database and not
  // the other shows up here.
  EXPECT_EQ(lineas(volcarEsquema(*db)), lineas(leerArchivo(kDatos / "esquema_esperado.txt")));
}

}  // namespace
}  // namespace tarvo::bd
