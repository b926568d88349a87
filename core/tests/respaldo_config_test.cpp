// The backup settings: defaults, the stored column, and what the page may send.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/operaciones.h"
#include "core/respaldos/respaldos.h"
#include "core/tests/respaldo_entorno.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using pruebas::Caja;
using pruebas::Entorno;

// Reads the raw text, bypassing the defaults that GetBackupConfig fills in, so tests can tell what
// was stored from what is read.
std::string columnaGuardada(Caja& caja) {
  std::string texto;
  auto r = caja.db().consultarFila("SELECT backup_config FROM Configuracion_Local WHERE id = 1", {},
                                   [&](const bd::Fila& f) { texto = f.texto(0); });
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().mensaje);
  return texto;
}

TEST(RespaldoConfigTest, SinGuardarTodoApagadoConCarpetaYRetencionPorDefecto) {
  Caja caja;
  pruebas::CarpetaTemporal conf;
  // The default folder depends on both variables. Pointing XDG_CONFIG_HOME at a temporary folder
  // makes the expected path known and keeps the test out of the real configuration.
  Entorno sinAppdata("APPDATA", nullptr), xdg("XDG_CONFIG_HOME", conf.ruta().c_str());
  RespaldoConfig c = GetBackupConfig(caja.app);
  EXPECT_FALSE(c.HabilitarAuto);
  EXPECT_FALSE(c.AlInicio);
  EXPECT_FALSE(c.AlCerrar);
  EXPECT_FALSE(c.EliminarAntiguos);
  EXPECT_EQ(c.HorasFrecuencia, 0);
  EXPECT_EQ(c.DiasRetencion, 10);
  EXPECT_EQ(c.Ubicacion, (conf.ruta() / "TarvoPOS" / "Backups").string());
  // Neither automatic moment takes a backup, nor creates the folder.
  EXPECT_EQ(BackupDatabaseAlInicio(caja.app), "");
  EXPECT_EQ(BackupDatabaseAlCerrar(caja.app), "");
  EXPECT_FALSE(fs::exists(c.Ubicacion));
}

TEST(RespaldoConfigTest, LaCarpetaPorDefectoSigueAAPPDATACuandoExiste) {
  pruebas::CarpetaTemporal appdata, conf;
  // Both variables name different folders, so the result shows that APPDATA wins.
  Entorno a("APPDATA", appdata.ruta().c_str()), x("XDG_CONFIG_HOME", conf.ruta().c_str());
  EXPECT_EQ(carpetaRespaldosPorDefecto(), (appdata.ruta() / "TarvoPOS" / "Backups").string());
}

TEST(RespaldoConfigTest, SeGuardaEnOrdenYSeLeeIgual) {
  Caja caja;
  // AlInicio stays false between two true values, so a mix-up with a neighbouring switch would
  // show. The other fields all differ from their defaults, so a field lost on the way would show
  // too.
  RespaldoConfig c{.HabilitarAuto = true,
                   .AlInicio = false,
                   .AlCerrar = true,
                   .HorasFrecuencia = 6,
                   .Ubicacion = caja.carpeta / "respaldos",
                   .EliminarAntiguos = true,
                   .DiasRetencion = 30};
  ASSERT_TRUE(SaveBackupConfig(caja.app, c).has_value());
  // A second save finds the column already there.
  ASSERT_TRUE(SaveBackupConfig(caja.app, c).has_value());
  // The comparison is on the exact text and so fixes the order of the keys. The folder is pasted
  // in without JSON escaping, which holds as long as the temporary path has no quotes or
  // backslashes.
  EXPECT_EQ(columnaGuardada(caja),
            R"({"habilitar_auto":true,"al_inicio":false,"al_cerrar":true,"horas_frecuencia":6,"ubicacion":")" +
                c.Ubicacion + R"(","eliminar_antiguos":true,"dias_retencion":30})");
  RespaldoConfig l = GetBackupConfig(caja.app);
  EXPECT_TRUE(l.HabilitarAuto);
  EXPECT_FALSE(l.AlInicio);
  EXPECT_TRUE(l.AlCerrar);
  EXPECT_EQ(l.HorasFrecuencia, 6);
  EXPECT_EQ(l.Ubicacion, c.Ubicacion);
  EXPECT_TRUE(l.EliminarAntiguos);
  EXPECT_EQ(l.DiasRetencion, 30);
}

TEST(RespaldoConfigTest, LosValoresVaciosSeGuardanTalCualYSeLeenConSuDefecto) {
  struct Caso {
    int guardado;
    int leido;
  };
  // The default is applied on reading, not on saving: 0 and -5 are stored as they are and read as
  // 10 days, while 1 and 45 come back unchanged.
  for (Caso caso : {Caso{0, 10}, Caso{-5, 10}, Caso{1, 1}, Caso{45, 45}}) {
    Caja caja;
    ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = "", .DiasRetencion = caso.guardado}).has_value());
    // The closing brace is part of the search so that the number must match whole: looking for 1}
    // does not accept 10}.
    EXPECT_NE(columnaGuardada(caja).find("\"ubicacion\":\"\",\"eliminar_antiguos\":false,\"dias_retencion\":" +
                                         std::to_string(caso.guardado) + "}"),
              std::string::npos);
    RespaldoConfig l = GetBackupConfig(caja.app);
    EXPECT_EQ(l.DiasRetencion, caso.leido) << caso.guardado;
    EXPECT_EQ(l.Ubicacion, carpetaRespaldosPorDefecto());
  }
}

TEST(RespaldoConfigTest, UnaColumnaDanadaSeLeeConLoQueSeEntienda) {
  struct Caso {
    const char* guardado;
    bool alInicio;
    int dias;
  };
  // Text that is not a JSON object gives all defaults. Inside an object each field stands alone:
  // "muchos" falls back to 10 days while al_inicio is still read as true, and "si" falls back to
  // false while the 3 days are kept.
  const Caso casos[] = {
      {"no es json", false, 10},
      {"[1,2]", false, 10},
      {R"({"al_inicio":true,"dias_retencion":"muchos"})", true, 10},
      {R"({"al_inicio":"si","dias_retencion":3})", false, 3},
  };
  for (const auto& caso : casos) {
    Caja caja;
    // Saving first makes sure that the backup_config column exists before the UPDATE names it.
    ASSERT_TRUE(SaveBackupConfig(caja.app, {}).has_value());
    ASSERT_TRUE(caja.db().ejecutar("UPDATE Configuracion_Local SET backup_config = ? WHERE id = 1", {caso.guardado}));
    RespaldoConfig l = GetBackupConfig(caja.app);
    EXPECT_EQ(l.AlInicio, caso.alInicio) << caso.guardado;
    EXPECT_EQ(l.DiasRetencion, caso.dias) << caso.guardado;
  }
}

TEST(RespaldoConfigTest, LaPaginaRecibeUnErrorClaroYNoSePierdeLoGuardado) {
  Caja caja;
  puente::RegistroOperaciones ops;
  registrarOperacionesCore(ops, caja.app);
  // This valid save is the state that each refused save below must leave alone.
  ASSERT_TRUE(ops.llamar("SaveBackupConfig", Json::array({{{"al_cerrar", true}, {"dias_retencion", 4}}})));

  struct Caso {
    Json datos;
    const char* clave;
  };
  // Unlike reading the stored column, saving from the page refuses a wrong type instead of using a
  // default, and the message names the key. 1LL << 40 is 1,099,511,627,776, a whole number but too
  // large for a 32-bit int.
  const Caso malos[] = {
      {Json{{"dias_retencion", "10"}}, "dias_retencion"},
      {Json{{"habilitar_auto", 1}}, "habilitar_auto"},
      {Json{{"ubicacion", 7}}, "ubicacion"},
      {Json{{"horas_frecuencia", 1.5}}, "horas_frecuencia"},
      {Json{{"dias_retencion", 1LL << 40}}, "dias_retencion"},
      {Json::array({1}), "objeto"},
  };
  for (const auto& caso : malos) {
    auto r = ops.llamar("SaveBackupConfig", Json::array({caso.datos}));
    ASSERT_FALSE(r.has_value()) << caso.datos;
    EXPECT_NE(r.error().mensaje.find("configuración de respaldos inválida"), std::string::npos) << r.error().mensaje;
    EXPECT_NE(r.error().mensaje.find(caso.clave), std::string::npos) << r.error().mensaje;
  }
  auto leida = ops.llamar("GetBackupConfig", Json::array());
  ASSERT_TRUE(leida.has_value());
  EXPECT_EQ((*leida)["al_cerrar"], true);
  EXPECT_EQ((*leida)["dias_retencion"], 4);
  // The valid save gave no ubicacion, so the page receives the default folder.
  EXPECT_EQ((*leida)["ubicacion"], carpetaRespaldosPorDefecto());
}

TEST(RespaldoConfigTest, SinBaseDeDatosGuardarFallaConTexto) {
  // An App without a database cannot save, yet reading still answers with the defaults.
  App app(nullptr, nullptr);
  auto r = SaveBackupConfig(app, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("error guardando respaldos"), std::string::npos);
  EXPECT_EQ(GetBackupConfig(app).DiasRetencion, 10);
}

}  // namespace
}  // namespace tarvo
