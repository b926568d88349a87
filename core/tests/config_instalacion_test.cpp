// Installation settings: file and environment into empty columns of row 1.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/actualizacion/ajustes_instalacion.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/instalacion.h"
#include "platform/bcrypt/bcrypt.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo {
namespace {

// Exercises the filters on the file: blanks around a value are trimmed, an empty value and an
// unknown name are dropped, and a variable in the environment beats the file, so supabase_key ends
// as pk-entorno and not pk-1.
TEST(AjustesInstalacion, ArchivoYEntornoLlenanColumnasVacias) {
  pruebas::CarpetaTemporal exe, conf;
  std::filesystem::create_directories(conf.ruta() / "TarvoPOS");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(conf.ruta() / "TarvoPOS/tarvo_instalacion.json")
      << R"({"supabase_url":" http://127.0.0.1:5000 ","supabase_key":"pk-1","promo_2x1_producto_id":"",)"
         R"("pin_gerente_respaldo":"4321","otra":"x"})";
  ::setenv("SUPABASE_KEY", "pk-entorno", 1);
  auto a = leerAjustesInstalacion(exe.ruta().string(), conf.ruta().string());
  ::unsetenv("SUPABASE_KEY");
  EXPECT_EQ(a, (std::map<std::string, std::string>{
                   {"supabase_url", "http://127.0.0.1:5000"}, {"supabase_key", "pk-entorno"},
                   {"pin_gerente_respaldo", "4321"}}));
  // The file beside the executable comes first.
  std::ofstream(exe.ruta() / "tarvo_instalacion.json") << R"({"usuario_id_respaldo":"u-1"})";
  // The two files are not merged: supabase_url from the other folder is gone, because the nearer
  // file replaces that one whole.
  EXPECT_EQ(leerAjustesInstalacion(exe.ruta().string(), conf.ruta().string()),
            (std::map<std::string, std::string>{{"usuario_id_respaldo", "u-1"}}));
}

// A damaged file beside the executable still counts as the chosen one: both readers treat it as
// empty and do not fall back to the good file in the configuration folder. Only its absence lets
// that one through.
TEST(AjustesInstalacion, UnArchivoDanadoDecideComoVacioParaTodosLosAjustes) {
  // Whatever the settings or self-update read, the same file rule holds.
  const char* bueno = R"({"supabase_url":"http://conf","tarvo_web_url":"https://conf.example"})";
  struct Caso {
    const char* nombre;
    // The empty-file case holds one blank, because an empty text here means that no file is
    // written.
    const char* junto;  // beside the executable; "" when absent
    bool registra;
  } casos[] = {
      {"no es JSON", "{roto", true},
      {"una lista", R"(["supabase_url"])", true},
      {"vacío", " ", true},
      {"sin archivo junto", "", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::CarpetaTemporal exe, conf;
    std::filesystem::create_directories(conf.ruta() / "TarvoPOS");
    std::ofstream(conf.ruta() / "TarvoPOS/tarvo_instalacion.json") << bueno;
    if (*c.junto) std::ofstream(exe.ruta() / "tarvo_instalacion.json") << c.junto;
    testing::internal::CaptureStderr();
    // Both readers run over the same folders, so they cannot drift apart in which file they pick.
    auto ajustes = leerAjustesInstalacion(exe.ruta().string(), conf.ruta().string());
    auto actualizacion = leerAjustesActualizacion(exe.ruta().string(), conf.ruta().string());
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.registra) {
      EXPECT_TRUE(ajustes.empty());
      EXPECT_EQ(actualizacion.web, "");
      EXPECT_NE(log.find("no es un objeto JSON válido; se ignora"), std::string::npos) << log;
    } else {
      // tarvo_web_url is missing here on purpose: it belongs to the self-update reader checked on
      // the next line, and the settings reader leaves it out.
      EXPECT_EQ(ajustes, (std::map<std::string, std::string>{{"supabase_url", "http://conf"}}));
      EXPECT_EQ(actualizacion.web, "https://conf.example");
      EXPECT_EQ(log.find("[Instalacion]"), std::string::npos) << log;
    }
  }
}

// Applying the settings fills only columns that are empty, and the PIN goes in as a hash. The call
// takes no folder, so the test points XDG_CONFIG_HOME at its own.
TEST(AjustesInstalacion, ElPinSeGuardaSoloComoHashYNadaSePisa) {
  pruebas::CarpetaTemporal conf;
  std::filesystem::create_directories(conf.ruta() / "TarvoPOS");
  std::ofstream(conf.ruta() / "TarvoPOS/tarvo_instalacion.json")
      << R"({"supabase_url":"http://127.0.0.1:5000","pin_gerente_respaldo":"4321","empresa_id_respaldo":"e-1"})";
  ::setenv("XDG_CONFIG_HOME", conf.ruta().c_str(), 1);
  App app(nullptr, nullptr);
  app.fijarDb(*bd::InitDB(":memory:"));
  // The file also brings a company, e-1, so this value already in the row shows whether an
  // existing setting is overwritten.
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET empresa_id_respaldo = 'ya-estaba'"));
  aplicarAjustesInstalacion(app);
  std::string url, pin, empresa;
  ASSERT_TRUE(app.db()->consultarFila(
      "SELECT supabase_url, pin_gerente_respaldo, empresa_id_respaldo FROM Configuracion_Local WHERE id = 1", {},
      [&](const bd::Fila& f) { url = f.texto(0), pin = f.texto(1), empresa = f.texto(2); }));
  EXPECT_EQ(url, "http://127.0.0.1:5000");
  EXPECT_EQ(empresa, "ya-estaba");
  EXPECT_NE(pin, "4321");
  // A bcrypt hash carries a random salt and differs each time, so it can only be checked by
  // verifying the PIN against it, not by comparing it with a fixed text.
  EXPECT_TRUE(bcrypt::verificar("4321", pin));
}

}  // namespace
}  // namespace tarvo
