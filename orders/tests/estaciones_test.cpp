// The station table: reading with its defaults, saving with the principal's
// clearing and mirror, deleting, and the errors of each.
#include "orders/estaciones/estaciones.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "orders/tests/orders_entorno.h"

namespace tarvo::orders {
namespace {

using pruebas::Json;

// The database starts with two seeded stations, est_cocina (the principal) and est_barra, so the
// row counts below include them. Saves go through the bridge as JSON, except in the thread test;
// reads come back either as JSON or as structs from GetEstacionesImpresion, and plain SQL checks
// what the rows really hold.
class Estaciones : public pruebas::EntornoOrders {
 protected:
  // Type, paper, size and copies all differ from the defaults (windows, 80mm, 100, 1), so a stored
  // value can be told from a filled-in one. An empty id asks the save to make a new station.
  static Json estacion(const std::string& id, const std::string& nombre, bool principal = false,
                       const std::string& impresora = "") {
    return Json{{"id", id},
                {"nombre", nombre},
                {"impresora", impresora},
                {"tipo_impresora", "escpos"},
                {"papel", "58mm"},
                {"tamano_fuente", 120},
                {"copias", 2},
                {"es_principal", principal},
                {"activa", true}};
  }

  // The bridge takes arguments as an array, so the station is wrapped as its single element. The
  // result is returned unchecked because the error tests need the failure itself.
  Resultado<Json> guardar(const Json& e) { return llamar("SaveEstacionImpresion", Json::array({e})); }

  std::vector<std::string> nombres() {
    std::vector<std::string> r;
    auto lista = GetEstacionesImpresion(app);
    for (const auto& e : lista.value()) r.push_back(e.Nombre);
    return r;
  }

  // One string covers the whole flag column: two principals would read "a,b" and none would read
  // as empty, so equality with a single id proves there is exactly one. IFNULL is needed because
  // GROUP_CONCAT over no rows is NULL.
  std::string principales() {
    return texto("SELECT IFNULL(GROUP_CONCAT(id), '') FROM Estaciones_Impresion WHERE es_principal = 1");
  }
};

// The category with an empty id is routed to est_barra but must not appear in its list. A station
// with no categories carries no categorias_ids key at all, which the exact comparison checks on
// est_cocina.
TEST_F(Estaciones, LasSemillasSeLeenConSuJson) {
  sql("INSERT INTO Categorias (id, nombre, estacion_id) VALUES ('c1', 'Tragos', 'est_barra'), ('', 'Rota', "
      "'est_barra')");
  auto r = llamar("GetEstacionesImpresion");
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_EQ(*r, Json::parse(R"([
    {"id":"est_cocina","nombre":"Cocina","impresora":"","tipo_impresora":"windows","papel":"80mm",
     "tamano_fuente":100,"copias":1,"es_principal":true,"activa":true},
    {"id":"est_barra","nombre":"Barra","impresora":"","tipo_impresora":"windows","papel":"80mm",
     "tamano_fuente":100,"copias":1,"es_principal":false,"activa":true,"categorias_ids":["c1"]}])"));
}

TEST_F(Estaciones, NuevaRecibeIdYGuardarOtraVezActualizaLaMisma) {
  ASSERT_TRUE(guardar(estacion("", "  Parrilla ")));
  auto leidas = *GetEstacionesImpresion(app);
  // The two seeded stations plus the new one.
  ASSERT_EQ(leidas.size(), 3u);
  auto nueva = std::find_if(leidas.begin(), leidas.end(), [](const auto& e) { return e.Nombre == "  Parrilla "; });
  ASSERT_NE(nueva, leidas.end()) << "el nombre se guarda sin recortar";
  EXPECT_TRUE(std::regex_match(nueva->ID, std::regex("est_[0-9a-f]{8}"))) << nueva->ID;

  // Saving under the id just generated must update that row: the count stays at 3, while the name
  // and copies change.
  Json cambio = estacion(nueva->ID, "Parrilla");
  cambio["copias"] = 3;
  ASSERT_TRUE(guardar(cambio));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Estaciones_Impresion"), 3);
  EXPECT_EQ(texto("SELECT nombre || '|' || copias FROM Estaciones_Impresion WHERE id = ?", {nueva->ID}), "Parrilla|3");
}

TEST_F(Estaciones, DefectosAlLeer) {
  sql("DELETE FROM Estaciones_Impresion");
  struct Caso {
    // An empty bd::Valor binds as NULL, which is how the first case stores its missing values.
    const char* nombre;
    bd::Valor tipo, papel, tamano, copias;
    const char* esperado;  // tipo|papel|tamano|copias
  };
  // NULL takes the default in all four columns. Size and copies also fall back when they are zero
  // or negative, so -5 and -1 read as 100 and 1, while 140 and 3 pass through.
  const Caso casos[] = {
      {"nulos", {}, {}, {}, {}, "windows|80mm|100|1"},
      {"ceros", "escpos", "58mm", 0, 0, "escpos|58mm|100|1"},
      {"negativos", "pantalla", "80mm", -5, -1, "pantalla|80mm|100|1"},
      {"propios", "escpos", "58mm", 140, 3, "escpos|58mm|140|3"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case inserts the same id 'e', and the size check below expects that row alone.
    sql("DELETE FROM Estaciones_Impresion");
    sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, copias, "
        "es_principal, activa) VALUES ('e', 'E', '', ?, ?, ?, ?, 0, 1)",
        {c.tipo, c.papel, c.tamano, c.copias});
    auto r = GetEstacionesImpresion(app);
    ASSERT_TRUE(r && r->size() == 1);
    const auto& e = r->front();
    EXPECT_EQ(e.TipoImpresora + "|" + e.Papel + "|" + std::to_string(e.TamanoFuente) + "|" + std::to_string(e.Copias),
              c.esperado);
  }
}

// The same defaults are applied before writing, so the row itself holds them: empty texts become
// windows and 80mm, size 0 becomes 100 and copies -2 becomes 1. An explicit false in activa is a
// real value and is stored as 0.
TEST_F(Estaciones, DefectosAlGuardar) {
  Json e = estacion("est_postres", "Postres");
  e["tipo_impresora"] = "";
  e["papel"] = "";
  e["tamano_fuente"] = 0;
  e["copias"] = -2;
  e["activa"] = false;
  ASSERT_TRUE(guardar(e));
  EXPECT_EQ(texto("SELECT tipo_impresora || '|' || papel || '|' || tamano_fuente || '|' || copias || '|' || activa "
                  "FROM Estaciones_Impresion WHERE id = 'est_postres'"),
            "windows|80mm|100|1|0");
}

// One bad row must not cost the till its whole list: the read still succeeds with the two seeded
// stations, and the skipped row leaves a line in the log.
TEST_F(Estaciones, UnaFilaIlegibleSeRegistraYSeOmite) {
  sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, es_principal, activa) VALUES (NULL, 'Sin id', '', 0, "
      "1)");
  // Capture has to start before the read, since the message goes to stderr during the call.
  testing::internal::CaptureStderr();
  auto r = GetEstacionesImpresion(app);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 2u);
  EXPECT_THAT(log, testing::HasSubstr("[Estaciones] Error escaneando estación: la columna id es nula"));
}

// Cocina comes first only because it is the principal; by name Almacén would precede it. The rest
// follow byte order, where capitals sort before small letters, so Zeta comes ahead of barra.
TEST_F(Estaciones, OrdenPrincipalPrimeroLuegoBinario) {
  for (const char* n : {"barra", "Zeta", "Ávila", "Almacén"}) ASSERT_TRUE(guardar(estacion("", n)));
  // "Á" is two bytes above every ASCII letter.
  EXPECT_EQ(nombres(), (std::vector<std::string>{"Cocina", "Almacén", "Barra", "Zeta", "barra", "Ávila"}));
}

// Saving a principal also copies its printer, copies and font size to the kitchen settings. An
// empty printer name does not overwrite the one already there, yet the 2 copies and size 120 are
// still copied.
TEST_F(Estaciones, LaPrincipalLimpiaLasOtrasYSeReflejaEnLaCocina) {
  struct Caso {
    const char* nombre;
    const char* impresora;
    const char* impresoraCocina;  // what the settings hold afterwards
  };
  const Caso casos[] = {
      {"con impresora", "Caja-80", "Caja-80"},
      {"sin impresora conserva la anterior", "", "Cocina-Vieja"},
      {"una pantalla también se copia", "pantalla:Barra", "pantalla:Barra"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The comparison yields 1 for est_cocina and 0 for the others. Without this reset, est_nueva
    // would still be principal from the previous case and the clearing would have nothing to
    // prove.
    sql("UPDATE Estaciones_Impresion SET es_principal = (id = 'est_cocina')");
    // The 9 and 90 differ from the station's 2 and 120, so the check cannot pass on values left by
    // the previous case.
    sql("UPDATE Configuracion_Local SET impresora_cocina = 'Cocina-Vieja', copias_cocina = 9, "
        "tamano_fuente_cocina = 90 WHERE id = 1");
    ASSERT_TRUE(guardar(estacion("est_nueva", "Nueva", true, c.impresora)));
    EXPECT_EQ(principales(), "est_nueva");
    EXPECT_EQ(texto("SELECT impresora_cocina || '|' || copias_cocina || '|' || tamano_fuente_cocina FROM "
                    "Configuracion_Local WHERE id = 1"),
              std::string(c.impresoraCocina) + "|2|120");
  }
  // A station that is not principal leaves the settings and the others alone.
  ASSERT_TRUE(guardar(estacion("est_otra", "Otra", false, "Otra-80")));
  // The last case left est_nueva as principal and its screen name in the settings; both must
  // survive the save of est_otra.
  EXPECT_EQ(principales(), "est_nueva");
  EXPECT_EQ(texto("SELECT impresora_cocina FROM Configuracion_Local WHERE id = 1"), "pantalla:Barra");
}

// Clearing the old principal and writing the new row stand or fall together. Whichever step fails,
// est_x must not exist and est_cocina must still be the principal.
TEST_F(Estaciones, ErroresDeGuardarYLeerNoDejanNada) {
  struct Caso {
    const char* nombre;
    const char* trigger;  // makes one step fail
    Json estacion;
    const char* error;  // the text's start
  };
  // A null trigger means the station itself is at fault. In the other cases a trigger aborts one
  // chosen statement: the update that clears the flag, or the insert of the new row.
  const Caso casos[] = {
      {"nombre en blanco", nullptr, estacion("est_x", " \t "), "el nombre de la estación no puede estar vacío"},
      {"la limpieza de principales falla",
       "CREATE TRIGGER t BEFORE UPDATE OF es_principal ON Estaciones_Impresion BEGIN SELECT RAISE(ABORT, 'no'); END",
       estacion("est_x", "X", true), "error actualizando estación principal: "},
      {"el guardado falla",
       "CREATE TRIGGER t BEFORE INSERT ON Estaciones_Impresion BEGIN SELECT RAISE(ABORT, 'no'); END",
       estacion("est_x", "X", true), "error guardando estación: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The triggers share the name t, so the previous one must go before the next can be created,
    // and so that only one step fails per case.
    sql("DROP TRIGGER IF EXISTS t");
    if (c.trigger) sql(c.trigger);
    auto r = guardar(c.estacion);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().mensaje, testing::StartsWith(c.error));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Estaciones_Impresion"), 2);
    EXPECT_EQ(principales(), "est_cocina");
  }
  sql("DROP TRIGGER t");
  // With the table gone under its own name, the read query itself fails. That is returned as an
  // error, unlike a single unreadable row, which is skipped.
  sql("ALTER TABLE Estaciones_Impresion RENAME TO Otra");
  auto r = llamar("GetEstacionesImpresion");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().mensaje, testing::StartsWith("error obteniendo estaciones: "));
}

// The text and the array are not objects; the third argument is one, but its copias is text. Each
// must be refused before anything is written, leaving the two seeded rows.
TEST_F(Estaciones, ArgumentoQueNoEsUnaEstacion) {
  for (const Json& arg : {Json("Cocina"), Json::array({1}), Json{{"nombre", "X"}, {"copias", "dos"}}}) {
    SCOPED_TRACE(arg.dump());
    auto r = guardar(arg);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().mensaje, testing::AnyOf(testing::HasSubstr("la estación debe ser un objeto JSON"),
                                                  testing::HasSubstr("\"copias\"")));
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Estaciones_Impresion"), 2);
}

TEST_F(Estaciones, BorrarRechazaLaPrincipalYLaDesconocida) {
  const std::pair<const char*, const char*> casos[] = {
      {"est_cocina", "no es posible eliminar la estación principal"},
      {"est_nada", "la estación no existe"},
  };
  for (const auto& [id, error] : casos) {
    SCOPED_TRACE(id);
    auto r = llamar("DeleteEstacionImpresion", Json::array({id}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, error);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Estaciones_Impresion"), 2);
  }
}

// Categories and products routed to the deleted station end up with an empty route, while
// separa_comanda stays at 1. Rows routed to est_cocina are not touched.
TEST_F(Estaciones, BorrarDesviaLasRutasYConservaSeparaComanda) {
  sql("INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda) VALUES ('c1', 'Tragos', 'est_barra', 1), "
      "('c2', 'Platos', 'est_cocina', 1)");
  sql("INSERT INTO Productos (id, nombre, precio_venta, categoria_id, estacion_id) VALUES "
      "('p1', 'Mojito', 5, 'c1', 'est_barra'), ('p2', 'Sopa', 4, 'c2', 'est_cocina')");
  ASSERT_TRUE(llamar("DeleteEstacionImpresion", Json::array({"est_barra"})));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Estaciones_Impresion WHERE id = 'est_barra'"), 0);
  // The empty part in "c1::1" is an empty text and not NULL: a NULL would make the whole
  // concatenation NULL, and GROUP_CONCAT would drop c1. The ordered subquery keeps the result
  // stable.
  EXPECT_EQ(texto("SELECT GROUP_CONCAT(id || ':' || estacion_id || ':' || separa_comanda, ',') FROM "
                  "(SELECT * FROM Categorias ORDER BY id)"),
            "c1::1,c2:est_cocina:1");
  EXPECT_EQ(texto("SELECT GROUP_CONCAT(id || ':' || estacion_id, ',') FROM (SELECT * FROM Productos ORDER BY id)"),
            "p1:,p2:est_cocina");
}

// Either station may win, since the threads finish in any order; what must hold is that both saves
// succeed and one principal remains. From the second round on both rows exist, so updates are
// raced as well as inserts.
TEST_F(Estaciones, DosPrincipalesALaVezDejanUnaSola) {
  for (int vuelta = 0; vuelta < 5; ++vuelta) {
    std::thread a(
        [&] { EXPECT_TRUE(SaveEstacionImpresion(app, estacion("est_a", "A", true).get<EstacionImpresion>())); });
    std::thread b(
        [&] { EXPECT_TRUE(SaveEstacionImpresion(app, estacion("est_b", "B", true).get<EstacionImpresion>())); });
    a.join();
    b.join();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Estaciones_Impresion WHERE es_principal = 1"), 1);
  }
}

}  // namespace
}  // namespace tarvo::orders
