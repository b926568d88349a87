// The real executable: one instance per machine, the "binding" bypass, and
// where start-up puts the database.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/bloqueo_instancia.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pruebas::CarpetaTemporal;
using pruebas::Proceso;

// Must stay equal to the text main passes to mostrarMensaje, since the test searches the child's
// stderr for it.
const char* kMensaje = "Tarvo POS ya se encuentra abierto en otra ventana. Por favor revisa tu barra de tareas.";

// Holds the single-instance port as a first instance would.
struct PrimeraInstancia {
  // Tries 42000, 42007 and so on up to 42497, and stops at the first port it can take. If all are
  // busy, bloqueo stays null, which each test asserts before going on.
  PrimeraInstancia() {
    for (std::uint16_t p = 42000; p < 42500 && !bloqueo; p += 7) {
      if (auto b = BloqueoInstancia::tomar("127.0.0.1", p)) {
        bloqueo = std::move(*b);
        puerto = p;
      }
    }
  }
  std::unique_ptr<BloqueoInstancia> bloqueo;
  std::uint16_t puerto = 0;
};

// Keeps a child process apart from the real machine: its files go under a temporary configuration
// folder, and its lock port is the one the test chooses.
std::map<std::string, std::string> entorno(const CarpetaTemporal& conf, std::uint16_t bloqueo) {
  return {{"XDG_CONFIG_HOME", conf.ruta().string()},
          {"TARVO_SIN_VENTANA", "1"},
          {"TARVO_SALTAR_MENSAJE", "1"},
          {"TARVO_PUERTO", "0"},
          {"TARVO_PUERTO_BLOQUEO", std::to_string(bloqueo)}};
}

// The child loses the lock before main builds the App or opens the window, so start-up never runs
// and no TarvoPOS folder may appear.
TEST(EntradaTest, UnaSegundaInstanciaAvisaYSaleSinTocarLaBaseDeDatos) {
  PrimeraInstancia primera;
  ASSERT_TRUE(primera.bloqueo);
  CarpetaTemporal conf, salida;
  Proceso p({TARVO_EJECUTABLE}, entorno(conf, primera.puerto), salida.ruta().string());
  ASSERT_TRUE(p.inicio());
  auto codigo = p.esperar(15s);
  ASSERT_TRUE(codigo.has_value()) << "la segunda instancia no terminó";
  // An instance that finds another one open ends through terminar(0): to the caller this is not an
  // error.
  EXPECT_EQ(*codigo, 0);
  EXPECT_NE(p.stderrTexto().find(kMensaje), std::string::npos) << p.stderrTexto();
  EXPECT_FALSE(fs::exists(conf.ruta() / "TarvoPOS"));
}

// The lock is held throughout, so a child can only start by skipping it. main looks for "binding"
// anywhere inside each argument, beginning with argv[0].
TEST(EntradaTest, BindingEnCualquierArgumentoSaltaElBloqueo) {
  PrimeraInstancia primera;
  ASSERT_TRUE(primera.bloqueo);
  CarpetaTemporal enlaces;
  const std::string conBinding = (enlaces.ruta() / "tarvo-binding").string();
  // A link to the same program whose path contains the word, so the second case needs no extra
  // argument.
  fs::create_symlink(TARVO_EJECUTABLE, conBinding);
  const std::vector<std::vector<std::string>> casos = {
      {TARVO_EJECUTABLE, "--wails-binding"},
      {conBinding},  // the program's own path counts too
  };
  for (const auto& argv : casos) {
    CarpetaTemporal conf, salida;
    Proceso p(argv, entorno(conf, primera.puerto), salida.ruta().string());
    ASSERT_TRUE(p.inicio());
    // This line may be printed before start-up has created the database, hence the polling that
    // follows: 100 tries of 50 ms, about 5 seconds at most.
    ASSERT_TRUE(p.esperarSalida("Tarvo POS sin ventana: abre http://127.0.0.1:", pruebas::Proceso::kEsperaHolgada))
        << argv.back() << "\n" << p.stderrTexto();
    // Start-up put the database in TarvoPOS under the configuration folder.
    for (int i = 0; i < 100 && !fs::exists(conf.ruta() / "TarvoPOS" / "tarvo_pos.db"); ++i)
      std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fs::exists(conf.ruta() / "TarvoPOS" / "tarvo_pos.db")) << argv.back();
    // The signal has to lead to an orderly end, with main reaching its final terminar(0), for the
    // code to be 0.
    p.senal(SIGTERM);
    auto codigo = p.esperar(15s);
    ASSERT_TRUE(codigo.has_value()) << argv.back();
    EXPECT_EQ(*codigo, 0) << p.stderrTexto();
  }
}

// InitDB fails on the folder, and startup then prints the reason to stdout, not stderr, and exits
// with 1.
TEST(EntradaTest, UnaBaseDeDatosQueNoAbreTerminaConCodigoUno) {
  CarpetaTemporal conf, salida;
  fs::create_directories(conf.ruta() / "TarvoPOS" / "tarvo_pos.db");  // a folder where the file should be
  // Port 0 always binds: this run never meets another test's lock.
  Proceso p({TARVO_EJECUTABLE}, entorno(conf, 0), salida.ruta().string());
  ASSERT_TRUE(p.inicio());
  auto codigo = p.esperar(20s);
  ASSERT_TRUE(codigo.has_value());
  EXPECT_EQ(*codigo, 1);
  EXPECT_NE(p.stdoutTexto().find("Error al inicializar SQLite: "), std::string::npos) << p.stdoutTexto();
}

}  // namespace
}  // namespace tarvo
