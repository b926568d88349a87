// What start-up leaves readable and what it cleans up, whichever store holds
// the credentials (scripts/probar-llavero runs this under a Secret Service too).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps the setuid, setgid and sticky bits as well as the nine permission bits, so a comparison
// with 0600 or 0700 is exact. A path that cannot be read gives 0, which matches neither and fails
// the expectation.
unsigned modo(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The child exits at once and is reaped here. Until waitpid collects it, the id would still belong
// to a zombie and could look alive to whoever asks.
pid_t pidMuerto() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  ::waitpid(p, nullptr, 0);
  return p;
}

// The mode is set after writing because the stream creates the file with whatever the umask
// allows, while permissions replaces it with exactly m.
void crear(const fs::path& p, unsigned m) {
  std::ofstream(p) << "x";
  fs::permissions(p, static_cast<fs::perms>(m));
}

TEST(PermisosInicioTest, LaCarpetaYLaBaseQuedanSoloParaElUsuarioYSeBorranLosRestosDeProcesosMuertos) {
  const std::string muerto = std::to_string(pidMuerto());
  const std::string vivo = std::to_string(::getpid());
  pruebas::CarpetaTemporal conf;
  const fs::path carpeta = conf.ruta() / "TarvoPOS";
  const std::vector<std::string> restos = {".tarvo_pos.db." + muerto + "-a1B2c3.restaurar",
                                           ".tarvo_pos.db." + muerto + "-a1B2c3.restaurar-journal",
                                           ".tarvo_pos.db." + muerto + "-Zz9yX8.mover"};
  // Each name breaks one condition for removal: the first carries the id of this test, which is
  // alive, the second belongs to another database, and the third has no such pattern at all.
  const std::vector<std::string> quedan = {".tarvo_pos.db." + vivo + "-a1B2c3.restaurar",  // still running
                                           ".otra.db." + muerto + "-a1B2c3.restaurar", "notas.txt"};
  // The first start makes everything; the second finds it readable by all
  // (as an older version left it) with what interrupted restores left.
  for (const char* inicio : {"primer inicio", "carpeta y base existentes"}) {
    // False in the first round, since conf starts empty. The leftovers are therefore planted only
    // before the second start, once the first process has ended.
    if (fs::exists(carpeta)) {
      fs::permissions(carpeta, static_cast<fs::perms>(0755));
      for (const auto& e : fs::directory_iterator(carpeta)) fs::permissions(e.path(), static_cast<fs::perms>(0644));
      for (const auto& n : restos) crear(carpeta / n, 0644);
      for (const auto& n : quedan) crear(carpeta / n, 0644);
    }
    pruebas::CarpetaTemporal salida;
    pruebas::Proceso p({TARVO_EJECUTABLE},
                       {{"XDG_CONFIG_HOME", conf.ruta().string()},
                        {"TARVO_SIN_VENTANA", "1"},
                        {"TARVO_SALTAR_MENSAJE", "1"},
                        {"TARVO_PUERTO", "0"},
                        {"TARVO_PUERTO_BLOQUEO", "0"}},
                       salida.ruta().string());
    ASSERT_TRUE(p.inicio());
    ASSERT_TRUE(p.esperarSalida("#secreto=", pruebas::Proceso::kEsperaHolgada)) << p.stderrTexto();
    // Waits up to 10 seconds (200 times 50 ms) for the last of the three files. If it never comes,
    // modo returns 0 for it below.
    for (int i = 0; i < 200 && !fs::exists(carpeta / "tarvo_pos.db-shm"); ++i) std::this_thread::sleep_for(50ms);

    // The modes are read while the program runs, because SQLite normally deletes the -wal and -shm
    // files when the last connection closes.
    EXPECT_EQ(modo(carpeta), 0700u) << inicio;
    for (const char* f : {"tarvo_pos.db", "tarvo_pos.db-wal", "tarvo_pos.db-shm"})
      EXPECT_EQ(modo(carpeta / f), 0600u) << inicio << ": " << f;
    for (const auto& n : restos) EXPECT_FALSE(fs::exists(carpeta / n)) << inicio << ": " << n;
    p.senal(SIGTERM);
    EXPECT_EQ(p.esperar(15s), 0) << p.stderrTexto();
    std::cout << inicio << ": credenciales en "
              << (p.stderrTexto().find("almacén de secretos de la sesión") != std::string::npos ? "Secret Service"
                                                                                                 : "archivo")
              << "\n";
  }
  for (const auto& n : quedan) EXPECT_TRUE(fs::exists(carpeta / n)) << n;
}

}  // namespace
}  // namespace tarvo
