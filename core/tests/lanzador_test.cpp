// The launcher file and moving the database to another folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/lanzador/config_launcher.h"
#include "core/lanzador/mover_bd.h"
#include "core/tests/respaldo_entorno.h"
#include "tests_comun/proceso.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pruebas::Caja;
using pruebas::CarpetaTemporal;
using pruebas::nombresEn;

// Reads the raw bytes, so comparing the text also catches a stray space or line break.
std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(LanzadorTest, LecturaDelArchivo) {
  // A missing file, broken JSON, a list in place of an object, a path that is a number and an
  // empty path all read as an empty string, with no error to tell them apart. Other keys are
  // ignored.
  struct Caso {
    const char* contenido;  // null: no file
    const char* ruta;
  };
  const Caso casos[] = {
      {nullptr, ""},
      {"{ esto no es json", ""},
      {"[\"/x/tarvo_pos.db\"]", ""},
      {R"({"db_path": 5})", ""},
      {R"({"db_path": ""})", ""},
      {R"({"otro": 1, "db_path": "/datos/pos/tarvo_pos.db"})", "/datos/pos/tarvo_pos.db"},
  };
  for (const auto& c : casos) {
    CarpetaTemporal d;
    const std::string archivo = d / "config_launcher.json";
    if (c.contenido) std::ofstream(archivo) << c.contenido;
    EXPECT_EQ(readLauncherConfig(archivo), c.ruta) << (c.contenido ? c.contenido : "(sin archivo)");
  }
}

TEST(LanzadorTest, EscrituraConSangriaDeDosEspaciosSinSaltoFinal) {
  CarpetaTemporal d;
  const std::string archivo = d / "config_launcher.json";
  // The old content is longer than the new one, so an overwrite that did not shorten the file
  // would leave a tail. The key x must vanish too, since the file is replaced and not merged.
  std::ofstream(archivo) << R"({"db_path": "/una/ruta/mucho/mas/larga/que/la/nueva/tarvo_pos.db", "x": 1})";
  // The quotes in the folder name have to be escaped in the JSON and come back unchanged on
  // reading.
  const std::string ruta = R"(/datos/caja "1"/tarvo_pos.db)";
  ASSERT_TRUE(writeLauncherConfig(archivo, ruta).has_value());
  EXPECT_EQ(leer(archivo), "{\n  \"db_path\": \"/datos/caja \\\"1\\\"/tarvo_pos.db\"\n}");
  EXPECT_EQ(pruebas::modo(archivo), 0644u);
  EXPECT_EQ(readLauncherConfig(archivo), ruta);
  // Writing must leave no temporary file beside the launcher.
  EXPECT_EQ(nombresEn(d.ruta()), std::vector<std::string>{"config_launcher.json"});

  auto r = writeLauncherConfig(pruebas::carpetaNoEscribible(d) + "/config_launcher.json", ruta);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("no se puede escribir"), std::string::npos) << r.error().mensaje;
}

TEST(LanzadorTest, ElArchivoVaJuntoAlEjecutable) {
  // On Linux /proc/self/exe links to the running program, here the test binary, so that binary's
  // folder is the expected one.
  EXPECT_EQ(getLauncherConfigPath(), (fs::read_symlink("/proc/self/exe").parent_path() / "config_launcher.json").string());
}

TEST(LanzadorTest, ElegirLaMismaCarpetaCancelarOFallarNoCambiaNada) {
  using Respuesta = Resultado<std::optional<std::string>>;
  struct Caso {
    const char* nombre;
    bool mismaCarpeta;
    Respuesta respuesta;
    bool error;
  };
  const Caso casos[] = {
      {"misma carpeta", true, std::optional<std::string>{}, false},
      {"cancelado", false, std::optional<std::string>{}, false},
      {"selector roto", false, fallo("sin ventana"), true},
  };
  for (const auto& c : casos) {
    Caja caja;
    ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 3));
    auto antes = caja.app.db();
    // The folder of the till is known only once it exists, so the answer for that case is built
    // here and not in the table.
    caja.ctx.respuesta = c.mismaCarpeta ? Respuesta(caja.carpeta.ruta().string()) : c.respuesta;
    auto r = SeleccionarRutaDB(caja.app);
    ASSERT_EQ(caja.ctx.carpetasPedidas.size(), 1u);
    EXPECT_EQ(caja.ctx.carpetasPedidas[0].titulo, "Seleccionar Carpeta para Base de Datos");
    EXPECT_EQ(r.has_value(), !c.error) << c.nombre;
    if (r) {
      // Choosing the current folder returns the current path, while cancelling returns an empty
      // string; neither is an error.
      EXPECT_EQ(*r, c.mismaCarpeta ? caja.ruta() : "") << c.nombre;
    }
    // The same handle, still open, shows that the database was not even closed and reopened.
    EXPECT_EQ(caja.app.db(), antes) << c.nombre;
    EXPECT_FALSE(antes->cerrada()) << c.nombre;
    EXPECT_EQ(caja.app.dbPath(), caja.ruta());
    EXPECT_EQ(pruebas::contarVentas(caja.db()), 3);
    EXPECT_FALSE(fs::exists(getLauncherConfigPath())) << c.nombre;
  }
}

TEST(LanzadorTest, MoverAUnaCarpetaVaciaLlevaTodoIncluidoElDiario) {
  Caja caja;
  CarpetaTemporal nueva, exe;
  const std::string lanzador = exe / "config_launcher.json";
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 120));
  // Rows still only in the write-ahead journal, held by a connection the
  // pool does not know: a copy of the main file alone would miss them.
  sqlite3* rezagada = nullptr;
  ASSERT_EQ(sqlite3_open(caja.ruta().c_str(), &rezagada), SQLITE_OK);
  // Turning off the automatic checkpoint keeps this connection from copying its own row into the
  // main file.
  ASSERT_EQ(sqlite3_exec(rezagada,
                         "PRAGMA wal_autocheckpoint=0; INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) "
                         "VALUES ('solo-en-diario', 'sistema', 1, 'venta', 'cobrado')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  auto vieja = caja.app.db();

  auto r = moverBaseDatos(caja.app, nueva.ruta().string(), lanzador);
  // Closed only now, so the move ran with this connection still open, and before the assertion, so
  // that a failed move releases it too.
  sqlite3_close(rezagada);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  const std::string destino = nueva / "tarvo_pos.db";
  EXPECT_EQ(*r, destino);
  EXPECT_EQ(caja.app.dbPath(), destino);
  EXPECT_EQ(readLauncherConfig(lanzador), destino);
  EXPECT_EQ(pruebas::modo(destino), 0600u);

  // The 120 inserted rows plus the one that was only in the journal.
  EXPECT_EQ(pruebas::contarVentas(caja.db()), 121);
  EXPECT_TRUE(pruebas::insertarVentas(caja.db(), 500, 1));
  // The old folder keeps nothing of the database.
  EXPECT_TRUE(nombresEn(caja.carpeta.ruta()).empty()) << nombresEn(caja.carpeta.ruta()).size();
  // Whoever held the old handle gets an error from it.
  auto viejo = vieja->ejecutar("SELECT 1");
  ASSERT_FALSE(viejo.has_value());
  EXPECT_EQ(viejo.error().tipo, TipoError::Cerrado);
}

TEST(LanzadorTest, UnaCarpetaConBaseDeDatosSeAbreTalCualYLaAnteriorSeQueda) {
  Caja caja, otra;
  CarpetaTemporal exe;
  const std::string lanzador = exe / "config_launcher.json";
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 8));
  ASSERT_TRUE(pruebas::insertarVentas(otra.db(), 0, 5));
  otra.db().cerrar();

  auto r = moverBaseDatos(caja.app, otra.carpeta.ruta().string(), lanzador);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, otra.ruta());
  // Five rows are those already in the chosen folder. Eight would mean the old file was copied
  // over it, and thirteen that the two were merged.
  EXPECT_EQ(pruebas::contarVentas(caja.db()), 5);
  EXPECT_EQ(readLauncherConfig(lanzador), otra.ruta());
  // The till lets go of the adopted file, then the old one is counted directly by its path: its 8
  // rows must still be there.
  caja.db().cerrar();
  EXPECT_EQ(pruebas::contarVentasEn(caja.carpeta / "tarvo_pos.db"), 8);
}

TEST(LanzadorTest, UnMovimientoQueNoPuedeCompletarseDejaLaBaseAnterior) {
  struct Caso {
    const char* nombre;
    bool carpetaNoEscribible;
    bool lanzadorNoEscribible;
    bool destinoIlegible;
  };
  const Caso casos[] = {
      {"carpeta sin permiso de escritura", true, false, false},
      {"lanzador sin permiso de escritura", false, true, false},
      {"destino que no abre", false, false, true},
  };
  for (const auto& c : casos) {
    Caja caja;
    CarpetaTemporal nueva, exe;
    ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 15));
    std::string carpeta = nueva.ruta().string();
    std::string lanzador = exe / "config_launcher.json";
    // The launcher starts out naming the old file, so a move that fails late can be seen to leave
    // that choice in place.
    ASSERT_TRUE(writeLauncherConfig(lanzador, caja.ruta()));
    if (c.carpetaNoEscribible) carpeta = pruebas::carpetaNoEscribible(nueva);
    if (c.lanzadorNoEscribible) lanzador = pruebas::carpetaNoEscribible(exe) + "/config_launcher.json";
    // The name exists in the target folder but its content is no database, so the move tries to
    // adopt it and fails on opening.
    if (c.destinoIlegible) std::ofstream(nueva / "tarvo_pos.db") << "no soy una base de datos";
    // Taken after the preparation above, so it includes whatever the case itself put there. The
    // failed move must neither add to it nor remove anything.
    const auto antesCarpeta = nombresEn(nueva.ruta());

    auto r = moverBaseDatos(caja.app, carpeta, lanzador);
    ASSERT_FALSE(r.has_value()) << c.nombre;
    // A search with rfind limited to position 0 tests for a prefix; the cause that follows differs
    // from case to case.
    EXPECT_EQ(r.error().mensaje.rfind("no se movió la base de datos: ", 0), 0u) << r.error().mensaje;
    // The till works on its old file, with every row.
    EXPECT_EQ(caja.app.dbPath(), caja.ruta()) << c.nombre;
    EXPECT_EQ(pruebas::contarVentas(caja.db()), 15) << c.nombre;
    EXPECT_TRUE(pruebas::insertarVentas(caja.db(), 15, 1)) << c.nombre;
    EXPECT_TRUE(fs::exists(caja.ruta()));
    EXPECT_EQ(nombresEn(nueva.ruta()), antesCarpeta) << c.nombre;
    if (!c.lanzadorNoEscribible) {
      EXPECT_EQ(readLauncherConfig(lanzador), caja.ruta()) << c.nombre;
    }
    // One name is the launcher written above. The second is what carpetaNoEscribible adds in its
    // own case, expected only when the test does not run as root.
    EXPECT_EQ(nombresEn(exe.ruta()).size(), c.lanzadorNoEscribible && ::geteuid() != 0 ? 2u : 1u) << c.nombre;
  }
}

// Start-up of the real program, copied into a folder of its own so that its
// launcher file is the test's.
TEST(LanzadorTest, ElArranqueAbreLaBaseQueNombraElLanzador) {
  struct Caso {
    const char* nombre;
    bool valido;
  };
  for (Caso c : {Caso{"lanzador válido", true}, Caso{"lanzador roto", false}}) {
    CarpetaTemporal exe, conf, datos, salida;
    const fs::path programa = exe.ruta() / "tarvo-pos";
    fs::copy_file(TARVO_EJECUTABLE, programa);
    fs::permissions(programa, fs::perms::owner_all);
    const std::string enLanzador = datos / "tarvo_pos.db";
    if (c.valido) {
      ASSERT_TRUE(writeLauncherConfig((exe.ruta() / "config_launcher.json").string(), enLanzador));
    } else {
      // Cut off after the colon, so the file exists but does not parse.
      std::ofstream(exe.ruta() / "config_launcher.json") << "{\"db_path\": ";
    }
    pruebas::Proceso proceso({programa.string()},
                             {{"XDG_CONFIG_HOME", conf.ruta().string()},
                              {"TARVO_SIN_VENTANA", "1"},
                              {"TARVO_SALTAR_MENSAJE", "1"},
                              {"TARVO_PUERTO", "0"},
                              {"TARVO_PUERTO_BLOQUEO", "0"}},
                             salida.ruta().string());
    ASSERT_TRUE(proceso.inicio());
    // The awaited text stops just before the port number, which the test does not know in advance.
    ASSERT_TRUE(proceso.esperarSalida("Tarvo POS sin ventana: abre http://127.0.0.1:", pruebas::Proceso::kEsperaHolgada))
        << c.nombre << "\n" << proceso.stderrTexto();
    // A valid launcher decides the path. With a broken one, start-up falls back to
    // TarvoPOS/tarvo_pos.db under the configuration folder, which the environment above points at
    // a temporary one.
    const fs::path esperado = c.valido ? fs::path(enLanzador) : conf.ruta() / "TarvoPOS" / "tarvo_pos.db";
    const fs::path otro = c.valido ? conf.ruta() / "TarvoPOS" / "tarvo_pos.db" : fs::path(enLanzador);
    // The file may appear after the start-up line, so this polls for up to 100 rounds of 50 ms,
    // about 5 seconds.
    for (int i = 0; i < 100 && !fs::exists(esperado); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fs::exists(esperado)) << c.nombre;
    // Only one of the two places may hold a database: opening the default as well would leave a
    // second, empty one behind.
    EXPECT_FALSE(fs::exists(otro)) << c.nombre;
    proceso.senal(SIGTERM);
    EXPECT_TRUE(proceso.esperar(15s).has_value()) << c.nombre;
  }
}

}  // namespace
}  // namespace tarvo
