// The back end's layers: a folder includes only the folders below it. The
// product follows the real graph (closing and sync are siblings: neither
// includes the other, and waiter builds on sync and orders); a test may also
// reach earlier folders of the build order, the shared fixtures and the
// cloud stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kPuedeIncluir = {
    {"platform", {}},
    {"core", {"platform"}},
    {"pos", {"core", "platform"}},
    {"printing", {"pos", "core", "platform"}},
    {"orders", {"printing", "pos", "core", "platform"}},
    {"closing", {"orders", "printing", "pos", "core", "platform"}},
    {"sync", {"pos", "core", "platform"}},
    {"waiter", {"sync", "orders", "printing", "pos", "core", "platform"}},
    {"app", {"waiter", "sync", "closing", "orders", "printing", "pos", "core", "platform"}},
};
const std::vector<std::string> kOrdenConstruccion = {"platform", "core",    "pos",  "printing", "orders",
                                                     "closing",  "sync",    "waiter", "app"};

TEST(Capas, NingunIncludeSubeDeCapa) {
  const fs::path raiz = TARVO_RAIZ_FUENTES;
  const std::regex incluye(R"(^\s*#\s*include\s*"([a-z_]+)/)");
  std::vector<std::string> malos;
  for (std::size_t nivel = 0; nivel < kOrdenConstruccion.size(); ++nivel) {
    const auto& carpeta = kOrdenConstruccion[nivel];
    std::set<std::string> deTests(kOrdenConstruccion.begin(), kOrdenConstruccion.begin() + nivel);
    deTests.insert({"tests_comun", "tools"});
    for (const auto& e : fs::recursive_directory_iterator(raiz / carpeta)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const auto relativa = fs::relative(e.path(), raiz).string();
      const bool esPrueba = relativa.find("/tests/") != std::string::npos;
      std::ifstream f(e.path());
      std::string linea;
      std::smatch m;
      while (std::getline(f, linea)) {
        // The regex only on lines that can match: under the sanitizers it
        // costs seconds over every line of the tree.
        if (linea.find("include") == std::string::npos || !std::regex_search(linea, m, incluye)) continue;
        const std::string destino = m[1];
        if (destino == carpeta || !kPuedeIncluir.contains(destino) && destino != "tests_comun" && destino != "tools")
          continue;
        const bool permitido = kPuedeIncluir.at(carpeta).contains(destino) || (esPrueba && deTests.contains(destino));
        if (!permitido) malos.push_back(relativa + ": " + linea);
      }
    }
  }
  EXPECT_EQ(malos, std::vector<std::string>{});
}

}  // namespace
