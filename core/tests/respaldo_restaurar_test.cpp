// Restoring a backup: refused files leave the till working; an accepted one
// replaces the file whole, with no old journal left to replay onto it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/respaldos/respaldos.h"
#include "core/respaldos/restaurar.h"
#include "core/tests/respaldo_entorno.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using pruebas::Caja;
using pruebas::nombresEn;

void sqlite(const std::string& ruta, const char* sql) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.c_str(), &c), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(c);
}

TEST(RespaldoRestaurarTest, UnArchivoQueNoSirveSeRechazaYLaCajaSigue) {
  Caja caja;
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 12));
  pruebas::CarpetaTemporal otros;
  const fs::path o = otros.ruta();
  std::ofstream(o / "texto.db") << "esto no es una base de datos, aunque se llame así";
  std::ofstream(o / "vacio.db");
  fs::create_directory(o / "carpeta.db");
  {
    // The header of a database followed by garbage.
    std::ofstream f(o / "danado.db", std::ios::binary);
    f.write("SQLite format 3\0", 16);
    f << std::string(8000, '\x7f');
  }
  sqlite((o / "ajena.db").string(), "CREATE TABLE Facturas (id TEXT); INSERT INTO Facturas VALUES ('a')");

  struct Caso {
    std::string archivo;
    std::string texto;
  };
  const Caso casos[] = {
      {(o / "no-existe.db").string(), "no-existe.db: no existe el archivo o la carpeta"},
      {(o / "texto.db").string(), "no es una base de datos SQLite"},
      {(o / "vacio.db").string(), "no es una base de datos SQLite"},
      {(o / "carpeta.db").string(), "no es un archivo"},
      {(o / "danado.db").string(), "no es una base de datos válida"},
      {(o / "ajena.db").string(), "no es una base de datos de Tarvo POS"},
      {"", "no se eligió ningún archivo"},
  };
  const auto antes = nombresEn(caja.carpeta.ruta());
  for (const auto& c : casos) {
    auto r = restaurarBaseDatos(caja.app, c.archivo);
    ASSERT_FALSE(r.has_value()) << c.archivo;
    EXPECT_EQ(r.error().mensaje.rfind("Error restaurando: ", 0), 0u) << r.error().mensaje;
    EXPECT_NE(r.error().mensaje.find(c.texto), std::string::npos) << r.error().mensaje;
    // Nothing was closed or replaced, and no copy stays behind.
    EXPECT_EQ(caja.app.dbPath(), caja.ruta());
    EXPECT_EQ(pruebas::contarVentas(caja.db()), 12) << c.archivo;
    EXPECT_EQ(nombresEn(caja.carpeta.ruta()), antes) << c.archivo;
  }
  EXPECT_TRUE(pruebas::insertarVentas(caja.db(), 12, 1));
}

TEST(RespaldoRestaurarTest, SinRutaActualNoSeTocaNada) {
  App app(nullptr, nullptr);
  auto r = restaurarBaseDatos(app, "/tmp/lo-que-sea.db");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "Ruta de DB actual vacia");
}

TEST(RespaldoRestaurarTest, ReemplazaElArchivoYBorraLosDiariosViejos) {
  Caja caja;
  pruebas::CarpetaTemporal respaldos;
  ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = respaldos.ruta()}));
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 30));
  const std::string respaldo = BackupDatabase(caja.app);
  ASSERT_TRUE(fs::exists(respaldo)) << respaldo;
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 30, 20));

  // A connection that outlived the pool keeps uncheckpointed rows in the
  // journal: they must not be replayed onto the restored file.
  sqlite3* rezagada = nullptr;
  ASSERT_EQ(sqlite3_open(caja.ruta().c_str(), &rezagada), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(rezagada,
                         "PRAGMA wal_autocheckpoint=0; INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) "
                         "VALUES ('tardia', 'sistema', 1, 'venta', 'cobrado')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(fs::exists(caja.ruta() + "-wal"));

  // Tasks holding the old handle get errors, never a crash.
  auto viejo = caja.app.db();
  std::atomic<bool> parar{false};
  std::atomic<int> fallosCerrada{0}, otrosFallos{0};
  std::thread lector([&] {
    while (!parar) {
      auto r = viejo->consultarFila("SELECT COUNT(*) FROM Pedidos", {}, [](const bd::Fila&) {});
      if (!r) (r.error().tipo == TipoError::Cerrado ? fallosCerrada : otrosFallos)++;
    }
  });

  auto r = restaurarBaseDatos(caja.app, respaldo);
  // The reader may not have been scheduled since the close: give it the
  // chance to hit the closed handle before stopping it.
  for (int i = 0; i < 400 && fallosCerrada == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  parar = true;
  lector.join();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_GT(fallosCerrada, 0);
  EXPECT_EQ(otrosFallos, 0);
  EXPECT_TRUE(viejo->cerrada());

  EXPECT_FALSE(fs::exists(caja.ruta() + "-wal"));
  EXPECT_FALSE(fs::exists(caja.ruta() + "-shm"));
  sqlite3_close(rezagada);
  EXPECT_EQ(pruebas::modo(caja.ruta()), 0600u);
  EXPECT_EQ(nombresEn(caja.carpeta.ruta()), std::vector<std::string>{"tarvo_pos.db"});

  // The next start opens exactly what the backup held.
  auto db = bd::InitDB(caja.ruta());
  ASSERT_TRUE(db.has_value()) << db.error().mensaje;
  EXPECT_EQ(pruebas::contarVentas(**db), 30);
  (*db)->cerrar();
}

TEST(RespaldoRestaurarTest, SeRestauraTambienDesdeUnaBaseEnUsoConSuDiario) {
  // Another till's live file, its last rows still only in its journal.
  Caja origen, destino;
  ASSERT_TRUE(pruebas::insertarVentas(origen.db(), 0, 7));
  ASSERT_TRUE(pruebas::insertarVentas(destino.db(), 0, 99));
  ASSERT_TRUE(fs::exists(origen.ruta() + "-wal"));
  ASSERT_TRUE(restaurarBaseDatos(destino.app, origen.ruta()));
  auto db = bd::InitDB(destino.ruta());
  ASSERT_TRUE(db.has_value());
  EXPECT_EQ(pruebas::contarVentas(**db), 7);
  (*db)->cerrar();
}

TEST(RespaldoRestaurarDeathTest, AlRestaurarTerminaElProcesoConCodigoCero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Caja caja;
  pruebas::CarpetaTemporal respaldos;
  ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = respaldos.ruta()}));
  const std::string respaldo = BackupDatabase(caja.app);
  ASSERT_TRUE(fs::exists(respaldo));
  EXPECT_EXIT((void)RestoreDatabase(caja.app, respaldo), testing::ExitedWithCode(0), "");
  // A refused file returns with the error instead.
  auto r = RestoreDatabase(caja.app, respaldos / "no-existe.db");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(pruebas::contarVentas(caja.db()), 0);
}

}  // namespace
}  // namespace tarvo
