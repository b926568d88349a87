// The cloud secrets as the core keeps them: migration from the legacy
// columns, refusals of the store, unlinking, and no secret in the log.
#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "core/tests/credenciales_entorno.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo {
namespace {

// With no flag the store is a plain file. With one, that file store is wrapped in a store that
// follows the caller's flag, so a test can switch between refusing and accepting; the flag must
// outlive this object.
struct EntornoCredenciales {
  explicit EntornoCredenciales(bool* acepta = nullptr) {
    auto archivo = credenciales::almacenArchivo(dir / "c.json");
    fijarAlmacenCredenciales(app, acepta ? std::make_unique<pruebas::AlmacenQueRechaza>(acepta, std::move(archivo))
                                             : std::move(archivo));
    app.fijarDb(*bd::InitDB(dir / "tarvo_pos.db"));
  }
  // The column name is joined into the SQL because a name cannot be bound as a parameter. A
  // missing row and a NULL come back as distinct markers, so a check against an empty text proves
  // that the column was really emptied.
  std::string columna(const char* c) {
    std::string v = "<sin fila>";
    (void)app.db()->consultarFila(std::string("SELECT COALESCE(") + c + ", '<NULL>') FROM Configuracion_Local", {},
                                  [&](const bd::Fila& f) { v = f.texto(0); });
    return v;
  }
  // Declared before app because members are destroyed in reverse order: the folder outlasts the
  // database and the store that live in it.
  pruebas::CarpetaTemporal dir;
  App app{nullptr, nullptr};
};

TEST(CredencialesNube, LeerMigrarYEscribir) {
  EntornoCredenciales e;
  ASSERT_TRUE(e.app.db()->ejecutar("UPDATE Configuracion_Local SET master_key = 'tok-legado', refresh_token = 'ref-legado'"));
  testing::internal::CaptureStderr();
  // This read does the migration: it returns the legacy value, puts it in the store and empties
  // the column, as the checks below confirm.
  EXPECT_EQ(GetMasterKey(e.app), "tok-legado");
  EXPECT_EQ(obtenerRefreshToken(e.app), "ref-legado");
  EXPECT_EQ(e.columna("master_key"), "");
  EXPECT_EQ(e.columna("refresh_token"), "");
  EXPECT_EQ(GetMasterKey(e.app), "tok-legado");  // now from the store

  // A stored credential wins over a legacy value, even an empty one.
  ASSERT_TRUE(e.app.db()->ejecutar("UPDATE Configuracion_Local SET master_key = 'otro'"));
  EXPECT_EQ(GetMasterKey(e.app), "tok-legado");
  // The losing legacy value is ignored but not erased by a read; only a write or a clear empties
  // the column.
  EXPECT_EQ(e.columna("master_key"), "otro");
  ASSERT_TRUE(SetMasterKey(e.app, ""));
  EXPECT_EQ(e.columna("master_key"), "");
  ASSERT_TRUE(e.app.db()->ejecutar("UPDATE Configuracion_Local SET master_key = 'otro'"));
  // The empty credential stored above counts as present, so the legacy value must not come back to
  // life.
  EXPECT_EQ(GetMasterKey(e.app), "");

  // Called twice because clearing a credential that is already gone must be harmless. It also
  // empties the legacy value set a few lines up, which would otherwise be migrated by the next
  // read.
  ClearMasterKey(e.app);
  ClearMasterKey(e.app);
  EXPECT_EQ(e.columna("master_key"), "");
  EXPECT_EQ(GetMasterKey(e.app), "");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[Security] Master key migrated to Windows Credential Manager"), std::string::npos) << log;
  for (const char* s : {"tok-legado", "ref-legado"}) EXPECT_EQ(log.find(s), std::string::npos) << log;
}

// While the store refuses, reading must still work from the legacy column and writing must report
// an error. The later switch to accepting shows that nothing was lost in between.
TEST(CredencialesNube, AlmacenQueRechaza) {
  bool acepta = false;
  EntornoCredenciales e(&acepta);
  ASSERT_TRUE(e.app.db()->ejecutar("UPDATE Configuracion_Local SET master_key = 'tok-legado'"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetMasterKey(e.app), "tok-legado");
  EXPECT_EQ(e.columna("master_key"), "tok-legado");  // kept for the next try
  auto r = SetMasterKey(e.app, "tok-nuevo");
  ASSERT_FALSE(r);
  auto u = UpdateConfig(e.app, 1.0, "", "tok-nuevo", "sede-1");
  ASSERT_FALSE(u);
  EXPECT_TRUE(u.error().mensaje.starts_with("no se pudo guardar la credencial de nube: ")) << u.error().mensaje;
  // Same database and same App: the next read tries the migration again by itself and now
  // completes it.
  acepta = true;
  EXPECT_EQ(GetMasterKey(e.app), "tok-legado");
  EXPECT_EQ(e.columna("master_key"), "");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[Security] Error migrating master key: almacén no disponible"), std::string::npos) << log;
  // Neither the old nor the new token may show up in the log or in the error handed to the caller.
  for (const char* s : {"tok-legado", "tok-nuevo"}) {
    EXPECT_EQ(log.find(s), std::string::npos) << log;
    EXPECT_EQ(u.error().mensaje.find(s), std::string::npos);
  }
}

// Unlinking empties the session key, the branch and the terminal code. The refresh token, the
// company and the sales stay, so each of these is given a value first and checked afterwards.
TEST(CredencialesNube, DesvincularSoloQuitaSesionSedeYCodigo) {
  EntornoCredenciales e;
  ASSERT_TRUE(SetMasterKey(e.app, "tok"));
  ASSERT_TRUE(guardarRefreshToken(e.app, "ref"));
  ASSERT_TRUE(e.app.db()->ejecutar("UPDATE Configuracion_Local SET sede_id = 's1', empresa_id = 'e1', "
                                   "codigo_terminal = 'MESA-AB12'"));
  ASSERT_TRUE(e.app.db()->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) "
                                   "VALUES ('v', 'sistema', 1, 'venta', 'cobrado')"));
  ASSERT_TRUE(desvincularTerminal(e.app));
  EXPECT_EQ(GetMasterKey(e.app), "");
  EXPECT_EQ(obtenerRefreshToken(e.app), "ref");
  EXPECT_EQ(e.columna("sede_id"), "");
  EXPECT_EQ(e.columna("codigo_terminal"), "");
  EXPECT_EQ(e.columna("empresa_id"), "e1");
  int64_t n = 0;
  ASSERT_TRUE(e.app.db()->consultarFila("SELECT COUNT(*) FROM Pedidos", {}, [&](const bd::Fila& f) { n = f.entero(0); }));
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace tarvo
