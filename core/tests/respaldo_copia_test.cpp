// Taking a backup: its name, its contents while others write, its modes,
// and that nothing incomplete ever carries a backup's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "core/respaldos/respaldos.h"
#include "tests_comun/proceso.h"
#include "core/tests/respaldo_entorno.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pruebas::Caja;
using pruebas::Entorno;

using pruebas::CajaConRespaldos;
using pruebas::esNombreDeRespaldo;
using pruebas::nombresEn;

TEST(RespaldoCopiaTest, NombreConFechaYHoraLocales) {
  Entorno tz("TZ", nullptr);
  // The first three cases are the same instant: 13:38 UTC is 09:38 in Caracas (UTC-4) and 22:38 in
  // Tokyo (UTC+9). The 59 seconds are dropped, not rounded up to 1339. The last case is 49,139
  // seconds earlier, exactly midnight, and shows that the hour keeps its zeros.
  struct Caso {
    const char* zona;
    std::time_t t;
    const char* nombre;
  };
  // 2026-12-14 13:38:59 UTC
  const Caso casos[] = {
      {"America/Caracas", 1797255539, "tarvobackup_2026-12-14_0938.db"},
      {"UTC", 1797255539, "tarvobackup_2026-12-14_1338.db"},
      {"Asia/Tokyo", 1797255539, "tarvobackup_2026-12-14_2238.db"},
      {"UTC", 1797206400, "tarvobackup_2026-12-14_0000.db"},
  };
  // Changing TZ is not enough: tzset makes the C library read it again, or a conversion might
  // still use the zone of the previous case.
  for (const auto& c : casos) {
    ::setenv("TZ", c.zona, 1);
    ::tzset();
    EXPECT_EQ(nombreRespaldo(c.t), c.nombre) << c.zona;
  }
  ::unsetenv("TZ");
  ::tzset();
}

TEST(RespaldoCopiaTest, UnRespaldoEsUnaBaseCompletaSoloDelDueno) {
  CajaConRespaldos caja;
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 250));
  const std::string ruta = BackupDatabase(caja.app);
  // BackupDatabase returns an error text in place of the path when it fails, so the folder and the
  // name are checked before the file is opened.
  ASSERT_EQ(fs::path(ruta).parent_path(), caja.carpetaRespaldos) << ruta;
  EXPECT_TRUE(esNombreDeRespaldo(fs::path(ruta).filename().string())) << ruta;
  EXPECT_EQ(pruebas::contarVentasEn(ruta), 250);
  EXPECT_EQ(pruebas::modo(ruta), 0600u);
  // Both folders it had to create are the owner's alone.
  EXPECT_EQ(pruebas::modo(caja.carpetaRespaldos), 0700u);
  EXPECT_EQ(pruebas::modo(caja.carpeta / "respaldos"), 0700u);
  // No temporary file stays behind.
  EXPECT_EQ(nombresEn(caja.carpetaRespaldos), std::vector<std::string>{fs::path(ruta).filename().string()});
}

TEST(RespaldoCopiaTest, MientrasOtroEscribeContieneTodoLoConfirmadoAntes) {
  CajaConRespaldos caja;
  std::atomic<int> confirmadas{0};
  std::atomic<bool> parar{false};
  std::thread escritor([&] {
    // Each round commits 50 rows in one transaction, with ids that follow on from the last. The
    // counter is raised only after the commit, so it never claims more than the database holds.
    for (int i = 0; !parar; i += 50) {
      if (!pruebas::insertarVentas(caja.db(), i, 50)) break;
      confirmadas = i + 50;
    }
  });
  while (confirmadas < 2000) std::this_thread::sleep_for(1ms);
  // The counter is read on both sides of the backup: what was committed before it must be in the
  // copy, and what came after it may not be.
  const int antes = confirmadas;
  const std::string ruta = BackupDatabase(caja.app);
  const int despues = confirmadas;
  parar = true;
  escritor.join();

  ASSERT_TRUE(esNombreDeRespaldo(fs::path(ruta).filename().string())) << ruta;
  const int64_t n = pruebas::contarVentasEn(ruta);
  EXPECT_GE(n, antes);
  // The extra 50 covers a batch that is committed but not yet counted: the counter may say 3000
  // when the copy already holds 3050.
  EXPECT_LE(n, despues + 50);
  // A snapshot: whole transactions only, and no gap among them.
  EXPECT_EQ(n % 50, 0);
  auto copia = bd::Pool::abrir("file:" + ruta + "?mode=ro");
  ASSERT_TRUE(copia.has_value());
  // The number starts at the seventh character of an id such as venta-1000. The CAST compares as
  // numbers, since as text venta-999 would come after venta-1000. Ids start at 0, so n rows
  // without a gap end at n - 1.
  int64_t mayor = -1;
  ASSERT_TRUE((*copia)->consultarFila("SELECT MAX(CAST(substr(id, 7) AS INTEGER)) FROM Pedidos", {},
                                      [&](const bd::Fila& f) { mayor = f.entero(0); }));
  EXPECT_EQ(mayor, n - 1);
  (*copia)->cerrar();
}

TEST(RespaldoCopiaTest, DosEnElMismoMinutoDanLaMismaRutaYElSegundoReemplaza) {
  CajaConRespaldos caja;
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 10));
  std::string primero, segundo;
  // The minute may turn between the two; then try again.
  for (int intento = 0; intento < 3; ++intento) {
    primero = BackupDatabase(caja.app);
    // Each try adds its own range (10 to 14, then 15 to 19, then 20 to 24), so a retry does not
    // repeat ids. The new rows are what tells the second backup from the first.
    ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 10 + intento * 5, 5));
    segundo = BackupDatabase(caja.app);
    if (primero == segundo) break;
  }
  ASSERT_EQ(primero, segundo);
  // If the first try succeeds this is 15 rows; 10 would mean that the earlier file had stayed in
  // place.
  EXPECT_EQ(pruebas::contarVentasEn(segundo), pruebas::contarVentas(caja.db()));
  EXPECT_EQ(nombresEn(caja.carpetaRespaldos).size(), 1u);
}

TEST(RespaldoCopiaTest, ConLaBaseCerradaCopiaElArchivoPorSQLite) {
  // The closing backup may find the handle already closed by shutdown.
  pruebas::CarpetaTemporal conf;
  // No backup folder is saved in this test, so the copy goes to the default one, which these
  // variables place inside conf.
  Entorno xdg("XDG_CONFIG_HOME", conf.ruta().c_str()), appdata("APPDATA", nullptr);
  Caja caja;
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 40));
  caja.db().cerrar();
  const std::string ruta = BackupDatabase(caja.app);
  ASSERT_EQ(fs::path(ruta).parent_path(), conf.ruta() / "TarvoPOS" / "Backups") << ruta;
  EXPECT_EQ(pruebas::contarVentasEn(ruta), 40);
  EXPECT_EQ(pruebas::modo(ruta), 0600u);
}

TEST(RespaldoCopiaTest, TextosDeError) {
  {
    App app(nullptr, nullptr);
    EXPECT_EQ(BackupDatabase(app), "Error: Ruta de base de datos vacia");
  }
  {
    Caja caja;
    // The parent of the wanted folder is a regular file, so creating it fails with ENOTDIR even
    // for root, whom a permission error would not stop.
    const std::string archivo = caja.carpeta / "soy-un-archivo";
    std::ofstream(archivo) << "x";
    ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = archivo + "/respaldos"}));
    const std::string r = BackupDatabase(caja.app);
    EXPECT_EQ(r.rfind("Error creando carpeta: ", 0), 0u) << r;
    EXPECT_NE(r.find(std::strerror(ENOTDIR)), std::string::npos) << r;
  }
  {
    // Neither SQLite path can read a file that is gone.
    pruebas::CarpetaTemporal otra;
    Entorno xdg("XDG_CONFIG_HOME", otra.ruta().c_str()), appdata("APPDATA", nullptr);
    Caja caja;
    caja.db().cerrar();
    // The closed handle rules out copying through the open database, and the missing path rules
    // out copying from the file.
    caja.app.fijarDbPath(otra / "no-existe.db");
    const std::string r = BackupDatabase(caja.app);
    EXPECT_EQ(r.rfind("Error copiando BD: ", 0), 0u) << r;
  }
}

TEST(RespaldoCopiaTest, LosAutomaticosSoloConSuInterruptorYElGeneral) {
  struct Caso {
    bool general, inicio, cierre;
  };
  // The first case has both moments on and the general switch off, so neither may take a backup.
  // The others have it on and go through the four combinations of the two moments.
  for (Caso c : {Caso{false, true, true}, Caso{true, false, false}, Caso{true, true, false}, Caso{true, false, true},
                 Caso{true, true, true}}) {
    CajaConRespaldos caja({.HabilitarAuto = c.general, .AlInicio = c.inicio, .AlCerrar = c.cierre});
    const std::string alInicio = BackupDatabaseAlInicio(caja.app);
    EXPECT_EQ(!alInicio.empty(), c.general && c.inicio) << alInicio;
    // Two backups in the same minute share a name, so the first is removed to let the closing one
    // start from an empty folder.
    if (!alInicio.empty()) fs::remove(alInicio);
    const std::string alCerrar = BackupDatabaseAlCerrar(caja.app);
    EXPECT_EQ(!alCerrar.empty(), c.general && c.cierre) << alCerrar;
    for (const auto& r : {alInicio, alCerrar}) {
      if (!r.empty()) {
        // A result that is not empty could also be an error text; only the name proves that a
        // backup was made.
        EXPECT_TRUE(esNombreDeRespaldo(fs::path(r).filename().string())) << r;
      }
    }
  }
}

TEST(RespaldoCopiaTest, ElProgramaTomaElRespaldoAlIniciarCuandoEstaPedido) {
  pruebas::CarpetaTemporal conf, respaldos, salida;
  const fs::path ruta = conf.ruta() / "TarvoPOS" / "tarvo_pos.db";
  fs::create_directories(ruta.parent_path());
  {
    // Prepares the database at the path where the program will look under XDG_CONFIG_HOME. It is
    // closed before the launch, so the 21 rows and the settings are on disk and the program opens
    // the file alone.
    App app(nullptr, nullptr);
    auto db = bd::InitDB(ruta.string());
    ASSERT_TRUE(db.has_value());
    app.fijarDb(*db);
    ASSERT_TRUE(pruebas::insertarVentas(**db, 0, 21));
    ASSERT_TRUE(SaveBackupConfig(app, {.HabilitarAuto = true, .AlInicio = true, .Ubicacion = respaldos.ruta()}));
    (*db)->cerrar();
  }
  pruebas::Proceso proceso({TARVO_EJECUTABLE},
                           {{"XDG_CONFIG_HOME", conf.ruta().string()},
                            {"TARVO_SIN_VENTANA", "1"},
                            {"TARVO_SALTAR_MENSAJE", "1"},
                            {"TARVO_PUERTO", "0"},
                            {"TARVO_PUERTO_BLOQUEO", "0"}},
                           salida.ruta().string());
  ASSERT_TRUE(proceso.inicio());
  ASSERT_TRUE(proceso.esperarSalida("Tarvo POS sin ventana: abre http://127.0.0.1:", pruebas::Proceso::kEsperaHolgada)) << proceso.stderrTexto();
  std::vector<std::string> hechos;
  // The start-up message does not prove that the backup is done, so the folder is polled for up to
  // 20 seconds (400 times 50 ms). Only finished names count; a copy still in progress is passed
  // over.
  for (int i = 0; i < 400 && hechos.empty(); ++i) {
    for (const auto& n : nombresEn(respaldos.ruta()))
      if (esNombreDeRespaldo(n)) hechos.push_back(n);
    if (hechos.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(hechos.size(), 1u);
  ASSERT_TRUE(esNombreDeRespaldo(hechos[0])) << hechos[0];
  EXPECT_EQ(pruebas::contarVentasEn(respaldos.ruta() / hechos[0]), 21);
}

TEST(RespaldoCopiaTest, UnRespaldoCortadoNoDejaNingunArchivoConNombreDeRespaldo) {
  CajaConRespaldos caja;
  // Large enough that the copy takes a while.
  ASSERT_TRUE(caja.db().ejecutar("CREATE TABLE Relleno (x BLOB)"));
  // The recursion counts from 1 to 60000 and each row takes 1000 random bytes, about 60 MB in all.
  ASSERT_TRUE(caja.db().ejecutar(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
      "INSERT INTO Relleno SELECT randomblob(1000) FROM n"));

  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  // The child opens its own connection, because a SQLite connection must not be used across a
  // fork. It leaves by _exit so that it does not run the destructors of the parent's objects,
  // which would take the shared temporary folder with them.
  if (hijo == 0) {
    // The process dies in the middle, as at the 3-second shutdown limit.
    App app(nullptr, nullptr);
    auto db = bd::InitDB(caja.ruta());
    if (!db) ::_exit(3);
    app.fijarDb(*db);
    app.fijarDbPath(caja.ruta());
    (void)BackupDatabase(app);
    ::_exit(0);
  }
  // A .parcial file with some bytes in it shows that the copy has begun, and the kill is sent at
  // that moment. The short pause of 1 ms keeps the chance of missing the copy small.
  bool cortado = false;
  for (int i = 0; i < 20000 && !cortado; ++i) {
    for (const auto& n : nombresEn(caja.carpetaRespaldos))
      if (n.ends_with(".parcial") && fs::file_size(fs::path(caja.carpetaRespaldos) / n) > 0) {
        ::kill(hijo, SIGKILL);
        cortado = true;
      }
    if (!cortado) std::this_thread::sleep_for(1ms);
  }
  // Waiting for the child ensures that it can write nothing more before the folder is examined.
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  ASSERT_TRUE(cortado) << "la copia terminó antes de poder cortarla";
  // Confirms that the signal ended the child, since it could have finished by itself between the
  // sighting and the kill.
  ASSERT_TRUE(WIFSIGNALED(estado));

  auto quedan = nombresEn(caja.carpetaRespaldos);
  // Without this the loop below would pass on an empty folder and prove nothing.
  ASSERT_FALSE(quedan.empty());
  for (const auto& n : quedan) {
    EXPECT_FALSE(esNombreDeRespaldo(n)) << n;
    EXPECT_FALSE(n.ends_with(".db")) << n;
  }

  // The next start clears what the dead process left.
  EXPECT_EQ(BackupDatabaseAlInicio(caja.app), "");
  // The automatic backups are off in this till, so the call above returned no path, yet it still
  // had to remove the partial files.
  EXPECT_TRUE(nombresEn(caja.carpetaRespaldos).empty()) << nombresEn(caja.carpetaRespaldos).front();
}

}  // namespace
}  // namespace tarvo
