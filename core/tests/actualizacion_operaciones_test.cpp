/*
 * Exercises the update operations by name, as the page calls them, and the settings they read from
 * the installation file and the environment. The fixture registers the core operations on an App
 * with no window context; tests attach the recording context with fijarCtx when an operation needs
 * to open an address or send events. Environment variables are process-wide, so each change goes
 * through a guard that undoes it at the end of its scope. Settings are read on each call, which
 * lets a test change them after registration.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "core/actualizacion/ajustes_instalacion.h"
#include "core/operaciones.h"
#include "core/app/app.h"
#include "core/tests/actualizacion_entorno.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/contexto_grabador.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using nube_local::Json;

// Sets an environment variable for one test and puts the old value back.
class Variable {
 public:
  // The old value is copied before the change, since setenv may invalidate the pointer that getenv
  // returned. An empty optional removes the variable, which is not the same as setting it to empty
  // text.
  Variable(const char* nombre, std::optional<std::string> valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    if (valor) ::setenv(nombre, valor->c_str(), 1);
    else ::unsetenv(nombre);
  }
  // A variable that did not exist is removed again and not left empty. Guards on the same name
  // undo themselves in reverse order, so the first one's saved value wins.
  ~Variable() {
    if (antes_) ::setenv(nombre_, antes_->c_str(), 1);
    else ::unsetenv(nombre_);
  }

 private:
  // Only the pointer is kept, so the name has to outlive the guard; the tests pass literals.
  const char* nombre_;
  std::optional<std::string> antes_;
};

class OperacionesActualizacionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(web.iniciar().has_value());
    registrarOperacionesCore(ops, app);
  }
  Resultado<Json> llamar(const std::string& op, Json args = Json::array()) { return ops.llamar(op, args); }

  nube_local::NubeLocal web;
  App app{nullptr, nullptr};
  pruebas::ContextoGrabador ctx;
  // Declared after app, so it is destroyed first: the operations registered with a reference to
  // app go before app does.
  puente::RegistroOperaciones ops;
};

TEST_F(OperacionesActualizacionTest, LaVersionYLaComprobacionLeenLaInstalacion) {
  EXPECT_EQ(*llamar("GetAppVersion"), "1.0.99");

  // Published only at the last web path, so the result shows that the check went on past the
  // sources before it.
  web.ponerPagina("/downloads/version.json", R"({"version": "1.0.100", "title": "Arreglos"})");
  {
    // The trailing slash has to be cut, or the path asked would start with two.
    Variable v("TARVO_WEB_URL", web.url() + "/");
    auto r = llamar("CheckForUpdates");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)["has_update"], true);
    EXPECT_EQ((*r)["latest_version"], "1.0.100");
    EXPECT_FALSE(r->contains("error"));
  }
  Variable sinWeb("TARVO_WEB_URL", std::nullopt);
  auto r = llamar("CheckForUpdates");
  ASSERT_TRUE(r.has_value());  // a failed check is a result, never an error
  EXPECT_EQ((*r)["has_update"], false);
  EXPECT_EQ((*r)["error"], "No se pudo conectar al servidor de actualizaciones: dirección del manifiesto no configurada");
}

TEST_F(OperacionesActualizacionTest, LasNovedadesSeAbrenEnLaWebDeLaInstalacionYSoloAhi) {
  Variable v("TARVO_WEB_URL", "https://tarvo.example/");
  // Called before fijarCtx on purpose: with no window the operation returns an error instead of
  // using a null context.
  EXPECT_EQ(llamar("AbrirNovedades").error().mensaje, "la ventana no está lista");
  app.fijarCtx(&ctx);
  // The argument is ignored. The address opened comes only from the installation's setting plus a
  // fixed path, so the page cannot choose what is opened.
  ASSERT_TRUE(llamar("AbrirNovedades", Json::array({"file:///etc/passwd"})).has_value());
  EXPECT_EQ(ctx.abiertas, std::vector<std::string>{"https://tarvo.example/novedades"});

  Variable sinWeb("TARVO_WEB_URL", std::nullopt);
  EXPECT_EQ(llamar("AbrirNovedades").error().mensaje, "dirección de la aplicación web no configurada");
}

TEST_F(OperacionesActualizacionTest, SinClaveFijadaLaDescargaNoInstalaNadaYLoAvisaALaPagina) {
  pruebas::CarpetaTemporal tmp;
  // Sends the download to a folder of this test, so that leftovers can be looked for at the end.
  Variable t("TMPDIR", tmp.ruta().string());
  Variable sinClave("TARVO_CLAVE_ACTUALIZACION", std::nullopt);
  pruebas::ClaveEditor clave;
  const std::string paquete = pruebas::paquetePrueba(200000);
  web.ponerObjeto("pos-releases", "tarvo-pos", paquete);
  // The signature is genuine, which leaves the missing key as the only reason to refuse the
  // package.
  web.ponerObjeto("pos-releases", "tarvo-pos.sig", clave.firmar(paquete));
  app.fijarCtx(&ctx);

  auto r = llamar("DownloadAndInstallUpdate",
                  Json::array({web.url() + "/storage/v1/object/public/pos-releases/tarvo-pos"}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "instalador descargado inválido (200000 bytes)");
  ASSERT_FALSE(ctx.eventos.empty());
  EXPECT_EQ(ctx.eventos.back().first, "update_progress");
  // The error event carries zeros although 200000 bytes had arrived; the size appears only in the
  // returned error.
  EXPECT_EQ(ctx.eventos.back().second,
            Json::parse(R"({"percent":0,"bytes":0,"total":0,"status":"error",
                            "message":"El archivo descargado está incompleto o corrupto"})"));
  for (const auto& d : fs::recursive_directory_iterator(tmp.ruta()))
    EXPECT_FALSE(d.is_regular_file()) << "quedó " << d.path();
}

TEST(AjustesActualizacion, ElArchivoDeInstalacionYElEntornoQueLoSupera) {
  struct Caso {
    const char* nombre;
    const char* junto;         // file beside the executable ("" = none)
    const char* configuracion;  // file in the configuration folder
    std::optional<std::string> entornoWeb;
    const char* web;
    const char* clave;
  };
  const Caso casos[] = {
      {"junto al ejecutable", R"({"tarvo_web_url": " https://tarvo.example/ ", "tarvo_clave_actualizacion": "K1"})",
       R"({"tarvo_web_url": "https://otra.example"})", std::nullopt, "https://tarvo.example", "K1"},
      {"en la configuración", "", R"({"tarvo_web_url": "https://conf.example", "tarvo_clave_actualizacion": "K2"})",
       std::nullopt, "https://conf.example", "K2"},
      {"el entorno gana", R"({"tarvo_web_url": "https://tarvo.example", "tarvo_clave_actualizacion": "K1"})", "",
       "https://entorno.example//", "https://entorno.example", "K1"},
      // The first file found decides, even when it cannot be read as JSON.
      {"archivo roto", "{no es json", R"({"tarvo_web_url": "https://conf.example"})", std::nullopt, "", ""},
      {"nada", "", "", std::nullopt, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::CarpetaTemporal exe, conf;
    fs::create_directories(conf.ruta() / "TarvoPOS");
    // Empty text means no file is written. An empty file would still be found, and would decide in
    // place of the configuration folder.
    if (*c.junto) std::ofstream(exe / "tarvo_instalacion.json") << c.junto;
    if (*c.configuracion) std::ofstream((conf.ruta() / "TarvoPOS" / "tarvo_instalacion.json").string()) << c.configuracion;
    Variable web("TARVO_WEB_URL", c.entornoWeb);
    // Removed in every case, so a key set on the machine running the tests cannot replace the one
    // from the file.
    Variable clave("TARVO_CLAVE_ACTUALIZACION", std::nullopt);
    auto a = leerAjustesActualizacion(exe.ruta().string(), conf.ruta().string());
    EXPECT_EQ(a.web, c.web);
    EXPECT_EQ(a.clavePublica, c.clave);
  }
}

}  // namespace
}  // namespace tarvo
