// The choosers of the backup settings and opening the folder on the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/operaciones.h"
#include "core/respaldos/respaldos.h"
#include "core/tests/respaldo_entorno.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using pruebas::Caja;
using pruebas::Entorno;

// Each case puts one answer in the test context and calls both choosers through the registry, as
// the interface would. A chosen path comes back as is, while a cancelled dialog and a failed one
// both become an empty string, so the caller sees no error.
TEST(RespaldoOperacionesTest, SelectoresDeCarpetaYDeArchivo) {
  using Respuesta = Resultado<std::optional<std::string>>;
  struct Caso {
    Respuesta respuesta;
    std::string esperado;
  };
  const Caso casos[] = {
      {std::optional<std::string>("/datos/respaldos"), "/datos/respaldos"},
      {std::optional<std::string>{}, ""},  // cancelled
      {fallo("sin ventana"), ""},
  };
  for (const auto& c : casos) {
    Caja caja;
    puente::RegistroOperaciones ops;
    registrarOperacionesCore(ops, caja.app);
    caja.ctx.respuesta = c.respuesta;
    EXPECT_EQ(ops.llamar("SelectBackupFolder", Json::array()).value(), c.esperado);
    EXPECT_EQ(ops.llamar("SelectBackupFileToRestore", Json::array()).value(), c.esperado);
    // The Caja is new in each case, so a count of 1 also proves that each chooser asked just once.
    ASSERT_EQ(caja.ctx.carpetasPedidas.size(), 1u);
    EXPECT_EQ(caja.ctx.carpetasPedidas[0].titulo, "Seleccionar carpeta de respaldos");
    ASSERT_EQ(caja.ctx.archivosPedidos.size(), 1u);
    const auto& a = caja.ctx.archivosPedidos[0];
    EXPECT_EQ(a.titulo, "Seleccionar respaldo para restaurar");
    ASSERT_EQ(a.filtros.size(), 1u);
    EXPECT_EQ(a.filtros[0].nombre, "Bases de Datos (*.db)");
    EXPECT_EQ(a.filtros[0].patrones, std::vector<std::string>{"*.db"});
  }
  // Before the window exists there is nothing to ask.
  App sinVentana(nullptr, nullptr);
  EXPECT_EQ(SelectBackupFolder(sinVentana), "");
  EXPECT_EQ(SelectBackupFileToRestore(sinVentana), "");
}

// An xdg-open stand-in that writes its argument count and arguments.
struct EscritorioFalso {
  // Members are built in declaration order: salida and both environment values take their text
  // from bin, so bin has to come first.
  pruebas::CarpetaTemporal bin;
  std::string salida = bin / "llamada.txt";
  Entorno path{"PATH", bin.ruta().c_str()};
  Entorno destino{"TARVO_PRUEBA_SALIDA", salida.c_str()};

  EscritorioFalso() {
    const std::string script = bin / "xdg-open";
    // The script writes to a .tmp name and then renames it, so a reader that sees the final name
    // finds the whole text. /bin/mv needs its full path because PATH now holds this folder alone.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$TARVO_PRUEBA_SALIDA.tmp\"\n"
                             "/bin/mv \"$TARVO_PRUEBA_SALIDA.tmp\" \"$TARVO_PRUEBA_SALIDA\"\n";
    ::chmod(script.c_str(), 0755);
  }
  std::string llamada() {
    // The desktop program may still be running when the call returns, so this waits up to 500 x 20
    // ms = 10 s. If nothing appears the result is an empty string and the comparison fails.
    for (int i = 0; i < 500 && !fs::exists(salida); ++i) std::this_thread::sleep_for(20ms);
    std::ifstream f(salida);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

TEST(RespaldoOperacionesTest, AbreLaCarpetaComoUnSoloArgumentoSinShell) {
  Caja caja;
  // A shell would run the two touch commands, split the name at its blanks and cut it at the
  // semicolon and the ampersand.
  const std::string carpeta = caja.carpeta / "resp $(touch pwned); `touch pwned2` 'x' & y";
  ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = carpeta}));
  std::string llamada;
  {
    EscritorioFalso escritorio;
    ASSERT_TRUE(OpenBackupFolder(caja.app).has_value());
    llamada = escritorio.llamada();
  }
  // The first line is the argument count, the second the untouched path.
  EXPECT_EQ(llamada, "1\n" + carpeta + "\n");
  EXPECT_TRUE(fs::is_directory(carpeta));
  EXPECT_EQ(pruebas::modo(carpeta), 0700u);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(caja.carpeta / "pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

TEST(RespaldoOperacionesTest, SinGestorDeArchivosDevuelveElError) {
  Caja caja;
  ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = caja.carpeta / "r"}));
  pruebas::CarpetaTemporal vacio;
  // With PATH on an empty folder no xdg-open can be found.
  Entorno path("PATH", vacio.ruta().c_str());
  auto r = OpenBackupFolder(caja.app);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje.rfind("no se pudo abrir la carpeta de respaldos: ", 0), 0u) << r.error().mensaje;
}

}  // namespace
}  // namespace tarvo
