// The settings row as GetConfig reads it, and the writers around it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <regex>
#include <string>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/servicios/servicios.h"
#include "core/tests/base_datos_entorno.h"
#include "platform/credenciales/credenciales.h"
#include "platform/puente/operaciones.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo {
namespace {

// An App over a fresh in-memory database, with the credentials in a file of its own. The
// constructor uses EXPECT because ASSERT needs to return, which a constructor does not allow.
struct EntornoConfig {
  EntornoConfig() {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(dir / "credenciales.json"));
    auto db = bd::InitDB(":memory:");
    EXPECT_TRUE(db);
    app.fijarDb(*db);
  }
  void sql(const std::string& s) {
    auto r = app.db()->ejecutar(s);
    ASSERT_TRUE(r) << s << ": " << r.error().mensaje;
  }
  // Before app, so that the folder with the credentials is destroyed after the App that uses it.
  pruebas::CarpetaTemporal dir;
  App app{nullptr, nullptr};
};

// Shows where a default replaces a stored value. NULL takes the default in each column listed, but
// an empty text does so only in some: zona_horaria becomes America/Caracas, while recibo_moneda
// stays empty because blank is a valid choice there.
TEST(ConfigLocal, LecturaConValoresPorDefecto) {
  struct Caso {
    const char* nombre;
    const char* preparar;  // run on a fresh, seeded database
    // Only the fields that matter to the case. After the row is deleted, the expected
    // recibo_propina is false and cabecera_recibo is empty: that answer is a bare record with a
    // few values filled in, not the seeded row of the first case.
    std::vector<std::pair<const char*, nlohmann::json>> esperado;
  } casos[] = {
      {"fila sembrada", "",
       {{"sede_id", "sede-default"}, {"tasa_bcv_nube", 1.0}, {"recibo_moneda", "ambos"}, {"recibo_propina", true},
        {"cabecera_recibo", "GRACIAS POR SU COMPRA"}, {"zona_horaria", "America/Caracas"},
        {"modulo_mesero_activo", true}, {"filas_cuadricula", 5}, {"columnas_cuadricula", 3}, {"zoom", 100},
        {"modo_cierre", "TURNOS"}, {"supabase_url", ""}, {"master_key", ""}}},
      {"columnas nulas toman su valor",
       "UPDATE Configuracion_Local SET recibo_moneda = NULL, recibo_propina = NULL, cabecera_recibo = NULL, "
       "zona_horaria = NULL, modulo_mesero_activo = NULL, idioma = NULL, zoom = NULL, empresa_id = NULL, "
       "modo_cierre = NULL",
       {{"recibo_moneda", "ambos"}, {"recibo_propina", true}, {"cabecera_recibo", "GRACIAS POR SU COMPRA"},
        {"zona_horaria", "America/Caracas"}, {"modulo_mesero_activo", true}, {"idioma", "es"}, {"zoom", 100},
        {"empresa_id", ""}, {"modo_cierre", "TURNOS"}}},
      {"vacios que toman valor y vacios que se quedan",
       "UPDATE Configuracion_Local SET zona_horaria = '', moneda_principal = '', modo_operacion = '', idioma = '', "
       "esquema_colores = '', diseno = '', recibo_moneda = '', cabecera_recibo = ''",
       {{"zona_horaria", "America/Caracas"}, {"moneda_principal", "usd"}, {"modo_operacion", "restaurante"},
        {"idioma", "es"}, {"esquema_colores", "oscuro"}, {"diseno", "visual"}, {"recibo_moneda", ""},
        {"cabecera_recibo", ""}}},
      {"nombre de empresa vacio toma el del local",
       "UPDATE Configuracion_Local SET nombre_empresa = '', nombre_local = 'Sucursal Centro'",
       {{"nombre_empresa", "Sucursal Centro"}, {"nombre_local", "Sucursal Centro"}}},
      {"modo de cierre general", "UPDATE Configuracion_Local SET modo_cierre = ' general '",
       {{"modo_cierre", "GENERAL"}}},
      {"modo de cierre desconocido", "UPDATE Configuracion_Local SET modo_cierre = 'mensual'",
       {{"modo_cierre", "TURNOS"}}},
      {"fila borrada se recrea sin leer la credencial", "DELETE FROM Configuracion_Local",
       {{"sede_id", "sede-default"}, {"tasa_bcv_nube", 1.0}, {"recibo_propina", false}, {"recibo_moneda", ""},
        {"cabecera_recibo", ""}, {"master_key", ""}, {"modulo_mesero_activo", true}, {"zoom", 100}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EntornoConfig e;
    // Every case starts with a stored token, so the empty master_key expected after the row is
    // deleted proves that the store was not consulted. The seeded case expects an empty key for
    // another reason, and its token is cleared below.
    ASSERT_TRUE(SetMasterKey(e.app, "token-guardado"));
    if (*c.preparar) e.sql(c.preparar);
    if (std::string(c.nombre).starts_with("fila sembrada")) ClearMasterKey(e.app);
    auto cfg = GetConfig(e.app);
    ASSERT_TRUE(cfg) << cfg.error().mensaje;
    auto j = aJsonOrdenado(*cfg);
    // Pins the number of fields in the record, so adding or removing one must be done here as
    // well.
    EXPECT_EQ(j.size(), 35u);
    for (const auto& [k, v] : c.esperado) EXPECT_EQ(j[k], v) << k;
  }
}

// Two ends of tolerance: a table without the later columns is still read, with defaults in their
// place, but a NULL rate in the current table is an error and not a default.
TEST(ConfigLocal, FormaAntiguaYFallo) {
  {
    // A file whose row lacks the later columns reads in the older form.
    EntornoConfig e;
    e.sql("DROP TABLE Configuracion_Local");
    e.sql("CREATE TABLE Configuracion_Local (id INTEGER PRIMARY KEY, sede_id TEXT NOT NULL, empresa_id TEXT, "
          "tasa_bcv_nube REAL, puntos_ajuste REAL, zona_horaria TEXT, modulo_mesero_activo BOOLEAN, master_key TEXT)");
    // The empty time zone and the NULL waiter module test the defaults of columns that exist; the
    // grid, zoom and closing mode checked below test columns that do not.
    e.sql("INSERT INTO Configuracion_Local VALUES (1, 'sede-1', 'emp-1', 36.5, 0.5, '', NULL, 'legado')");
    auto cfg = GetConfig(e.app);
    ASSERT_TRUE(cfg) << cfg.error().mensaje;
    EXPECT_EQ(cfg->sede_id, "sede-1");
    EXPECT_EQ(cfg->empresa_id, "emp-1");
    EXPECT_DOUBLE_EQ(cfg->tasa_bcv_nube, 36.5);
    EXPECT_EQ(cfg->zona_horaria, "America/Caracas");
    EXPECT_TRUE(cfg->modulo_mesero_activo);
    EXPECT_EQ(cfg->master_key, "legado");
    EXPECT_EQ(cfg->columnas_cuadricula, 3);
    EXPECT_EQ(cfg->zoom, 100);
    EXPECT_EQ(cfg->modo_cierre, "TURNOS");
    // Unlike the current form, where a NULL language reads as es, the older form leaves this field
    // empty.
    EXPECT_EQ(cfg->idioma, "");
  }
  {
    EntornoConfig e;
    e.sql("UPDATE Configuracion_Local SET tasa_bcv_nube = NULL");
    EXPECT_FALSE(GetConfig(e.app));
  }
}

// Writes through both savers and reads back once, so it also shows that the second does not undo
// the fields of the first.
TEST(ConfigLocal, EscritorasEInstancia) {
  EntornoConfig e;
  ASSERT_TRUE(SaveConfigBasica(e.app, "Empresa", "Local", "J-1", "0212", "Caracas", "America/Bogota", "bs", "general",
                               false, true, true));
  ASSERT_TRUE(SaveConfigApariencia(e.app, "en", "claro", "estandar", 4, 6, true, 120));
  auto cfg = GetConfig(e.app);
  ASSERT_TRUE(cfg);
  EXPECT_EQ(aJsonOrdenado(*cfg).dump(),
            aJsonOrdenado([&] {
              // The expected record starts as a copy of what was read and gets only the written
              // fields overwritten. A difference therefore points to a written field; the others
              // are compared with themselves.
              ConfigLocal c = *cfg;
              c.nombre_empresa = "Empresa", c.nombre_local = "Local", c.rif_empresa = "J-1";
              c.telefono_empresa = "0212", c.direccion_empresa = "Caracas", c.zona_horaria = "America/Bogota";
              c.moneda_principal = "bs", c.modo_operacion = "general", c.permitir_descuentos = false;
              c.requiere_mesa = true, c.requiere_cliente = true, c.idioma = "en", c.esquema_colores = "claro";
              c.diseno = "estandar", c.filas_cuadricula = 4, c.columnas_cuadricula = 6, c.teclado_virtual = true;
              c.zoom = 120;
              return c;
            }())
                .dump());

  auto id = AsegurarPosInstanceID(e.app);
  ASSERT_TRUE(id);
  // The pattern is POS- followed by a version 4 UUID, whose third group begins with 4 and whose
  // fourth begins with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(*id, std::regex("POS-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << *id;
  (void)AsegurarPosInstanceID(e.app);
  // A second request must not make a new identity, so the stored one still equals the first
  // answer.
  EXPECT_EQ(ObtenerPosInstanceID(e.app), *id);
}

// An empty or blank token means that the key is left alone, while the other values of the same
// call are still saved. Removing the key takes an explicit call of its own.
TEST(ConfigLocal, UpdateConfigNoBorraLaCredencialConUnTextoVacio) {
  EntornoConfig e;
  ASSERT_TRUE(UpdateConfig(e.app, 2.5, "", "token-1", "sede-9"));
  EXPECT_EQ(GetMasterKey(e.app), "token-1");
  // Three blanks count as no token. The adjustment of 3.0 checked below shows that the rest of the
  // call went through.
  ASSERT_TRUE(UpdateConfig(e.app, 3.0, "", "   ", "sede-9"));
  auto cfg = GetConfig(e.app);
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->master_key, "token-1");
  EXPECT_DOUBLE_EQ(cfg->puntos_ajuste, 3.0);
  EXPECT_EQ(cfg->sede_id, "sede-9");
  // An empty branch is no branch: refused, the stored one stays.
  auto r = UpdateConfig(e.app, 1.0, "", "", std::string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "falta «sede»");
  EXPECT_EQ(GetConfig(e.app)->sede_id, "sede-9");
  // A branch the database refuses is reported.
  e.sql("CREATE TRIGGER no_sede BEFORE UPDATE OF sede_id ON Configuracion_Local WHEN NEW.sede_id = 'mala' "
        "BEGIN SELECT RAISE(ABORT, 'sede rechazada'); END");
  // The trigger aborts only for this one branch name, so the failure comes from the database
  // itself and not from the check for an empty branch above.
  auto mala = UpdateConfig(e.app, 1.0, "", "", "mala");
  ASSERT_FALSE(mala);
  EXPECT_NE(mala.error().mensaje.find("sede rechazada"), std::string::npos);
}

// The rate refresh and the first pull take seconds: the page has its answer
// before them, and they still run.
TEST(ConfigLocal, UpdateConfigRespondeAntesDePonerseAlDia) {
  EntornoConfig e;
  std::promise<void> soltar;
  // Shared, so the replacement service can hold its own copy of the future and wait on it from
  // another thread.
  const auto soltada = soltar.get_future().share();
  std::atomic<bool> termino{false};
  servicios(e.app).SincronizarTasaBCV = [soltada, &termino](App&) {
    // The limit keeps a save that does wait from hanging the test: it would return after 10
    // seconds with termino already true, and the check below would fail.
    soltada.wait_for(std::chrono::seconds(10));
    termino = true;
  };
  ASSERT_TRUE(UpdateConfig(e.app, 1.0, "", "", "sede-9"));
  // The service cannot have finished yet, because it is released only further down. A true value
  // here means that the save waited for it.
  EXPECT_FALSE(termino) << "el guardado esperó la tasa";
  EXPECT_EQ(GetConfig(e.app)->sede_id, "sede-9");
  soltar.set_value();
  // Twenty seconds exceeds the service's own limit of ten. Waiting also matters because the
  // service writes to a local of this test, which must not be gone by then.
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!termino && std::chrono::steady_clock::now() < fin) std::this_thread::yield();
  EXPECT_TRUE(termino);
}

// A terminal on a file of its own, whose settings can be kept between calls.
struct TerminalEnArchivo {
  // Opens the database from a path, unlike EntornoConfig: another program can then write to the
  // same file, which an in-memory database does not allow.
  TerminalEnArchivo() {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(dir / "credenciales.json"));
    app.fijarDb(pruebas::abrir(ruta));
  }
  pruebas::CarpetaTemporal dir;
  // Built from dir, so it must come after it; app comes last and is destroyed first.
  std::string ruta = dir / "tarvo_pos.db";
  App app{nullptr, nullptr};
};

// On a file the settings are kept between calls; every change, whoever makes
// it, must show in the next call exactly as a first read would give it.
TEST(ConfigLocal, EnUnArchivoCadaCambioSeVeEnLaLlamadaSiguiente) {
  // Runs a chain of changes over one terminal and after each compares its answers with those of a
  // terminal that remembers nothing. The cases share one database, so each starts from what the
  // previous one left and their order matters.
  TerminalEnArchivo t;
  auto& dir = t.dir;
  const std::string& ruta = t.ruta;
  App& app = t.app;
  ASSERT_TRUE(app.db());
  ASSERT_TRUE(SetMasterKey(app, "token-guardado"));
  // What a terminal that never read the row before answers.
  auto leidaDeNuevo = [&] {
    App otra{nullptr, nullptr};
    fijarAlmacenCredenciales(otra, credenciales::almacenArchivo(dir / "credenciales.json"));
    // dbPath is empty until the restore at the end sets it; from then on this reads the restored
    // file and not the first one.
    otra.fijarDb(pruebas::abrir(app.dbPath().empty() ? ruta : app.dbPath()));
    auto c = GetConfig(otra);
    otra.db()->cerrar();
    return c ? aJsonOrdenado(*c).dump() : "error: " + c.error().mensaje;
  };
  // Reads once before the first change, so that there are already settings in memory that could
  // wrongly be served.
  ASSERT_TRUE(GetConfig(app));

  struct Caso {
    const char* nombre;
    std::function<void()> cambiar;
    const char* campo;
    nlohmann::json esperado;
  };
  // Deleting the row comes before the legacy credential because the next GetConfig creates the row
  // again, and the UPDATE on id 1 then has something to change. The last case changes nothing: it
  // checks that the key still reads the same once it has moved to the store.
  const Caso casos[] = {
      {"otro programa cambia el local",
       [&] { pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET nombre_local = 'Centro', nombre_empresa = ''"); },
       "nombre_empresa", "Centro"},
      {"el terminal guarda la apariencia",
       [&] { ASSERT_TRUE(SaveConfigApariencia(app, "en", "claro", "estandar", 4, 6, true, 120)); }, "zoom", 120},
      {"el terminal guarda el enlace", [&] { ASSERT_TRUE(UpdateConfig(app, 2.5, "", "", "sede-9")); }, "sede_id",
       "sede-9"},
      {"otro programa borra la fila", [&] { pruebas::escribirDeFuera(ruta, "DELETE FROM Configuracion_Local"); },
       "sede_id", "sede-default"},
      {"otro programa deja una credencial antigua en la fila",
       [&] {
         // The stored token must go first: a stored credential wins over the one in the row, and
         // the legacy value would never be seen.
         ASSERT_TRUE(ClearMasterKey(app));
         pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET master_key = 'legado' WHERE id = 1");
       },
       "master_key", "legado"},
      {"la credencial ya movida al almacén", [] {}, "master_key", "legado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.cambiar();
    auto cfg = GetConfig(app);
    ASSERT_TRUE(cfg) << cfg.error().mensaje;
    EXPECT_EQ(aJsonOrdenado(*cfg)[c.campo], c.esperado);
    // The second call is the one answered from what was kept.
    auto otraVez = GetConfig(app);
    ASSERT_TRUE(otraVez);
    EXPECT_EQ(aJsonOrdenado(*otraVez).dump(), leidaDeNuevo());
    // Without the key: the same record, its key left empty.
    auto sinClave = GetConfigSinClave(app);
    ASSERT_TRUE(sinClave);
    auto conClaveVacia = aJsonOrdenado(*otraVez);
    // Blanking the key in the full record and comparing everything shows that this reader differs
    // in that field alone.
    conClaveVacia["master_key"] = "";
    EXPECT_EQ(aJsonOrdenado(*sinClave).dump(), conClaveVacia.dump());
  }
  // The legacy key answered above was really moved: the row no longer holds it, so those answers
  // came from the store.
  EXPECT_EQ(pruebas::texto(*app.db(), "SELECT master_key FROM Configuracion_Local WHERE id = 1"), "");

  // A row another program broke is an error, never the settings kept from before.
  pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET tasa_bcv_nube = NULL");
  EXPECT_FALSE(GetConfig(app));
  pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET tasa_bcv_nube = 40");
  ASSERT_TRUE(GetConfig(app));
  // A valid rate written from outside ends the error at once; the failed read leaves nothing
  // behind that blocks later ones.
  EXPECT_DOUBLE_EQ(GetConfig(app)->tasa_bcv_nube, 40);

  // Another file in its place (a restore) is read, and a closed one is not answered from memory.
  const std::string otraRuta = dir / "otra.db";
  {
    // Prepared and closed before the switch, with a branch name that the first file never held, so
    // the answer tells which file was read.
    auto otra = pruebas::abrir(otraRuta);
    ASSERT_TRUE(otra->ejecutar("UPDATE Configuracion_Local SET sede_id = 'sede-restaurada'"));
    otra->cerrar();
  }
  app.db()->cerrar();
  EXPECT_FALSE(GetConfig(app));
  app.fijarDb(pruebas::abrir(otraRuta));
  // Also moves leidaDeNuevo to the restored file; without it the last comparison would be made
  // against the old one.
  app.fijarDbPath(otraRuta);
  auto restaurada = GetConfig(app);
  ASSERT_TRUE(restaurada);
  EXPECT_EQ(restaurada->sede_id, "sede-restaurada");
  EXPECT_EQ(aJsonOrdenado(*restaurada).dump(), leidaDeNuevo());
}

// The bridge's answer is the record as it would be written, whether it comes
// from the kept text or from a fresh read, for any token and any change.
TEST(ConfigLocal, ElTextoDelPuenteEsElRegistroEscrito) {
  // GetConfigTexto must give exactly the bytes that serialising GetConfig would, through changes
  // to the key, the row and the file.
  TerminalEnArchivo t;
  const std::string& ruta = t.ruta;
  App& app = t.app;
  ASSERT_TRUE(app.db());
  auto comparar = [](App& a) {
    auto texto = GetConfigTexto(a);
    auto cfg = GetConfig(a);
    ASSERT_TRUE(texto && cfg);
    // The replace handler turns bytes that are not valid UTF-8 into the replacement character. The
    // default one throws, and the case that stores the byte ff in the address would then never get
    // its text.
    EXPECT_EQ(texto->texto, nlohmann::json(*cfg).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  };

  struct Caso {
    const char* nombre;
    std::function<void()> cambiar;
    bool recreaLaFila = false;  // the first answer is the seed record, the next ones the row as recreated
  };
  const Caso casos[] = {
      {"sin credencial", [] {}},
      {"credencial con comillas, barras y acentos", [&] { ASSERT_TRUE(SetMasterKey(app, "a\"b\\c\u00f1\n\"master_key\":\"\"")); }},
      {"un texto que no es UTF-8",
       [&] { pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET direccion_empresa = CAST(X'43ff61' AS TEXT)"); }},
      {"valores con comillas y la clave dentro de un texto",
       [&] {
         // The footer quotes the key's own field, so an answer assembled as text must not mistake
         // it for the real one. The empty company name also has to take the local name, accents
         // and quotes included.
         pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET pie_recibo = '\"master_key\":\"\"', "
                                        "nombre_local = 'Caf\u00e9 \"El Sol\"', nombre_empresa = ''");
       }},
      {"credencial borrada", [&] { ASSERT_TRUE(ClearMasterKey(app)); }},
      {"credencial antigua en la fila",
       [&] { pruebas::escribirDeFuera(ruta, "UPDATE Configuracion_Local SET master_key = 'legado' WHERE id = 1"); }},
      {"fila borrada", [&] { pruebas::escribirDeFuera(ruta, "DELETE FROM Configuracion_Local"); }, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.cambiar();
    // The first read after the deletion answers with the seed record and recreates the row. It is
    // used up here because the two reads inside comparar would otherwise see different records.
    if (c.recreaLaFila) {
      auto sembrada = GetConfigTexto(app);
      ASSERT_TRUE(sembrada);
      EXPECT_NE(sembrada->texto.find(R"("sede_id":"sede-default")"), std::string::npos);
    }
    comparar(app);  // the first call after a change reads the row
    comparar(app);  // this one is answered from the kept text
  }
  app.db()->cerrar();
  // With the database closed the kept text may not be served either.
  EXPECT_FALSE(GetConfigTexto(app));

  // A database in memory has no kept settings: every call reads.
  EntornoConfig e;
  ASSERT_TRUE(SetMasterKey(e.app, "token-guardado"));
  comparar(e.app);
  // This goes straight to the table and not through a saver, so only a real read of the row can
  // give 130.
  e.sql("UPDATE Configuracion_Local SET zoom = 130");
  comparar(e.app);
  EXPECT_NE(GetConfigTexto(e.app)->texto.find(R"("zoom":130)"), std::string::npos);
}

}  // namespace
}  // namespace tarvo
